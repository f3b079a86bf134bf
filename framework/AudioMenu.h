#pragma once
// Four buttons switching sound and music: "off" shows while the switch is on and turns it
// off, "on" shows while it is off and turns it on (with the button sound).
#include <string>

#include "engine/Menu.h"
#include "framework/mlMenuItem.h"

struct AudioMenuImages {
  std::string soundOff = "images/audio/sound_off.png";
  std::string soundOn = "images/audio/sound_on.png";
  std::string musicOff = "images/audio/music_off.png";
  std::string musicOn = "images/audio/music_on.png";
};

class AudioMenu : public engine::Menu {
 public:
  using Images = AudioMenuImages;
  static IntrusivePtr<AudioMenu> create(const Images& images = Images());
  AudioMenu() = default;
  bool init(const Images& images);
  mlMenuItem* soundOffButton() const { return soundOff_.ptr(); }
  mlMenuItem* soundOnButton() const { return soundOn_.ptr(); }
  mlMenuItem* musicOffButton() const { return musicOff_.ptr(); }
  mlMenuItem* musicOnButton() const { return musicOn_.ptr(); }
  void refresh();

 private:
  IntrusivePtr<mlMenuItem> soundOff_, soundOn_, musicOff_, musicOn_;
};
