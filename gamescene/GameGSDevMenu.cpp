// The game scene's developer aids, only on a test device with the test mode switched on: a
// column of time-scale buttons with a "WIN" button, the level number, and the same actions
// on the keyboard (digits, F9, F1 wins, F2 loses).
#include <cstdio>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scheduler.h"
#include "framework/MenuItemTextBG.h"
#include "gamescene/GameGS.h"
#include "progress/ScoreCounter.h"
#include "screens/MainGS.h"

namespace {
using Key = engine::EventKeyboard::KeyCode;

bool developerActive() { return isTestDevice() && isTestModeActive(); }
}  // namespace

void GameGS::createDevMenu() {
  // Without a loaded interface there is no parent for the menu, so nothing is built and
  // showDevLevelNumber later finds no label to write to.
  if (!developerActive() || !interface_) return;
  auto* menu = engine::Menu::create();
  menu->setName("devmenu");
  menu->setPosition(Point());
  interface_->addChild(menu, 98);
  auto* label = engine::Label::createWithSystemFont("Level #", "Arial", 24);
  label->setName("devMenuLevelNumber");
  label->setAnchorPoint(Point(0, 0.5f));
  label->setPosition(Point(5, 100));
  menu->addChild(label);
  struct Button {
    const char* text;
    Key key;
  } buttons[] = {{"R 1", Key::KEY_1}, {"R 2", Key::KEY_2}, {"R 3", Key::KEY_3}, {"R 4", Key::KEY_4},
                 {"R 5", Key::KEY_5}, {"R 6", Key::KEY_6}, {"R 7", Key::KEY_7}, {"R 8", Key::KEY_8},
                 {"R 9", Key::KEY_9}, {"R 0", Key::KEY_0}, {"R 99", Key::KEY_F9}, {"WIN", Key::KEY_F1}};
  for (int i = 0; i < 12; ++i) {
    // Copied out of the local array because the button's callback runs long after this method has
    // returned.
    const Key key = buttons[i].key;
    auto item = MenuItemTextBG::create(buttons[i].text, MenuItemTextBG::ColorF{}, ColorRGB(0, 0, 0),
                                       [this, key](engine::Ref*) { onDeveloperKey(key); });
    if (!item) continue;
    item->setScale(1.5f);
    // Buttons stack upwards by 43 units from 125.8, so the last one (i = 11) sits at 598.8. A
    // button that failed to create leaves its gap.
    item->setPosition(Point(25, 125.8f + 43 * i));
    menu->addChild(item);
  }
}

void GameGS::showDevLevelNumber(int index) {
  engine::Node* menu = interface_ ? interface_->getChildByName("devmenu") : nullptr;
  auto* label = menu ? dynamic_cast<engine::Label*>(menu->getChildByName("devMenuLevelNumber")) : nullptr;
  if (!label) return;
  char text[32];
  // The index counts from zero, the text from one: index 0 gives "Level #01", index 11 gives
  // "Level #12".
  std::snprintf(text, sizeof text, "Level #%02d", index + 1);
  label->setString(text);
}

bool GameGS::onDeveloperKey(engine::EventKeyboard::KeyCode key) {
  // Asked again on each press, so a menu built earlier goes dead once the test mode is switched
  // off.
  if (!developerActive()) return false;
  auto* scheduler = engine::Director::getInstance()->getScheduler();
  if (key >= Key::KEY_0 && key <= Key::KEY_9) {
    // The distance from KEY_0 is the factor, which relies on consecutive digit codes: KEY_7 gives
    // 7, KEY_0 gives 0 and stops scheduled time.
    scheduler->setTimeScale(static_cast<float>(static_cast<int>(key) - static_cast<int>(Key::KEY_0)));
    return true;
  }
  switch (key) {
    case Key::KEY_F9: scheduler->setTimeScale(99); return true;
    case Key::KEY_F2:
      // The lives must be zero before the shared finishing step below runs.
      ScoreCounter::shared().setMoney(currency::kLives, 0, false);
      [[fallthrough]];
    case Key::KEY_F1:
      // A finished board is not finished twice, yet the key still counts as handled.
      if (!board_.isGameFinished()) board_.onFinishGame();
      return true;
    default: return false;
  }
}
