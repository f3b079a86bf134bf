/*
 * Builds a menu with an on and an off button for sound and for music, stacked in pairs. A tap
 * changes the switch in AudioEngine, then refresh reads the state back and shows one button of
 * each pair.
 */
#include "framework/AudioMenu.h"

#include "framework/AudioEngine.h"

IntrusivePtr<AudioMenu> AudioMenu::create(const Images& images) {
  auto m = make_intrusive<AudioMenu>();
  if (!m->init(images)) return nullptr;
  return m;
}

bool AudioMenu::init(const Images& images) {
  if (!engine::Menu::init()) return false;
  setIgnoreAnchorPointForPosition(false);
  setAnchorPoint(Point());
  setPosition(Point());
  auto& audio = AudioEngine::shared();
  auto make = [&](const std::string& image, const char* name, std::function<void()> act, bool sound) {
    // act runs before refresh, which would otherwise show the old state.
    auto item = mlMenuItem::create(image, [this, act](engine::Ref*) {
      act();
      refresh();
    });
    item->setName(name);
    item->setPosition(Point(50, 50));
    if (!sound) item->setSound("");  // switching the sound off is silent
    addChild(item);
    return item;
  };
  // The captured reference is bound to the shared engine, not to the local name, so it stays valid
  // after init returns.
  soundOff_ = make(images.soundOff, "sound_off", [&audio] { audio.soundEnabled(false); }, false);
  soundOn_ = make(images.soundOn, "sound_on", [&audio] { audio.soundEnabled(true); }, true);
  musicOff_ = make(images.musicOff, "music_off", [&audio] { audio.musicEnabled(false); }, true);
  musicOn_ = make(images.musicOn, "music_on", [&audio] { audio.musicEnabled(true); }, true);
  // Sound buttons share one place, music buttons the next.
  for (auto* m : {musicOff_.ptr(), musicOn_.ptr()}) m->setPosition(Point(130, 50));
  refresh();
  return true;
}

void AudioMenu::refresh() {
  auto& audio = AudioEngine::shared();
  bool sound = audio.isSoundEnabled(), music = audio.isMusicEnabled();
  // The visible button is the action on offer: while sound is on, soundOff_ shows.
  soundOff_->setVisible(sound);
  soundOn_->setVisible(!sound);
  musicOff_->setVisible(music);
  musicOn_->setVisible(!music);
}
