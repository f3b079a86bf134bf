/*
 * Runs a slot machine popup: a gold stake is chosen, taken when the reels start, and multiplied
 * into a win when they stop. The layout supplies reel sizes, speed and paytable, so it is loaded
 * before the reels are built. A round goes through setStake(), spin(), generateCombination() and
 * then stop(), which a delayed action calls once the longest reel time has passed. ready_ marks a
 * stake waiting for its spin; spinning_ blocks a new stake, a second spin and closing until
 * stop(). sections_ carries the reel positions from one round to the next.
 */
#include "screens/SlotMachineLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/ValueConvert.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/ClippingRectangleNode.h"
#include "engine/FileUtils.h"
#include "framework/Text.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/LayoutSheets.h"
#include "screens/MapLayer.h"

IntrusivePtr<SlotMachineLayer> SlotMachineLayer::create() {
  auto layer = make_intrusive<SlotMachineLayer>();
  if (!layer->init()) return {};
  return layer;
}

bool SlotMachineLayer::init() {
  if (!LayerExt::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  NodeExt::load(kLayout);
  setDisapparanceOnBackButton();
  // Needs the reel count and section sizes that loadXmlEntity() takes from the layout.
  buildMachine();
  runEvent("show");
  return true;
}

bool SlotMachineLayer::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name == "resources") {
    loadLayoutSheets(element);
    return true;
  }
  if (name != "slotmachine") return LayerExt::loadXmlEntity(name, element);
  reelCount_ = element.attribute("reel_count").as_int(0);
  sectionHeight_ = element.attribute("section_height").as_float(0);
  sectionCount_ = element.attribute("section_count").as_int(0);
  velocity_ = element.attribute("velocity").as_float(0);
  sevenId_ = element.attribute("seven_id").as_int(0);
  // Height of one whole strip: 6 sections of 100 give 600, the distance at which update() wraps.
  reelHeight_ = sectionHeight_ * static_cast<float>(sectionCount_);
  for (auto c : element.child("combinations").children())
    if (c.type() == pugi::node_element) paytable_[c.attribute("value").as_string()] = c.attribute("multiplier").as_int(0);
  return true;
}

void SlotMachineLayer::buildMachine() {
  strips_.assign(static_cast<size_t>(std::max(reelCount_, 0)), {});
  sections_.assign(strips_.size(), 0);
  for (int i = 0; i < reelCount_; ++i) buildReel(i);
}

// Puts two copies of the strip, one reel height apart, behind the window, so one follows the other
// without a gap as they move down. strips_ keeps plain pointers; the clip node owns the strips. A
// reel absent from the layout leaves its list empty.
void SlotMachineLayer::buildReel(int i) {
  engine::Node* reel = getChildByPath("slotmachine/clip/reel_" + toStr(i));
  if (!reel) return;
  // One section shows through the window of the reel.
  const float width = strTo<float>(getParamCollection().get("reel_width", "120"));
  auto* clip = engine::ClippingRectangleNode::create(Rect(-width / 2, -sectionHeight_ / 2, width, sectionHeight_));
  if (!clip) return;
  reel->addChild(clip);
  for (int s = 0; s < 2; ++s) {
    auto strip = xmlLoader::load_node("ini/slotmachine/reel.xml");
    if (!strip) continue;
    strip->setName(toStr(s));
    strip->setPosition(Point(0, static_cast<float>(s) * reelHeight_));
    clip->addChild(strip.ptr());
    strips_[static_cast<size_t>(i)].push_back(strip.ptr());
  }
}

// Only chooses the stake; spin() takes the gold. A stake that is zero, negative or above the
// balance opens the shop and leaves an earlier choice standing.
void SlotMachineLayer::setStake(int gold) {
  if (spinning_) return;
  if (gold > 0 && ScoreCounter::shared().getMoney(currency::kGold) >= gold) {
    stake_ = gold;
    ready_ = true;
    runEvent("unpressbuttons");
    runEvent("onstake" + toStr(gold));
    return;
  }
  if (MapLayer* map = MapLayer::running()) map->cb_shop(nullptr, 1, 1);
}

void SlotMachineLayer::spin() {
  if (!ready_ || spinning_) return;
  // The stake was affordable when chosen; the balance may have changed since.
  if (ScoreCounter::shared().getMoney(currency::kGold) < stake_) {
    ready_ = false;
    return;
  }
  if (auto* reward = dynamic_cast<Text*>(getChildByPath("reward/value"))) reward->setString("");
  // Taken and saved before the reels start, so leaving during the spin does not give the stake
  // back.
  ScoreCounter::shared().subMoney(currency::kGold, stake_, true, "slotmachine");
  UserData::shared().save();
  ready_ = false;
  spinning_ = true;
  runEvent("unpressbuttons");
  scheduleUpdate();
  generateCombination();
}

// Draws how many sections each reel travels and starts the motion. With 6 sections a draw lies
// between 20 and 44.
void SlotMachineLayer::generateCombination() {
  steps_.clear();
  for (int i = 0; i < reelCount_; ++i)
    steps_.push_back(20 + std::rand() % 20 + (sectionCount_ > 0 ? std::rand() % sectionCount_ : 0));
  // Ascending order gives later reels the longer way: 31, 22, 27 becomes 22, 27, 31, so no reel
  // gets a shorter duration than the one before it.
  std::sort(steps_.begin(), steps_.end());
  float longest = 0;
  for (int i = 0; i < reelCount_; ++i) {
    const float distance = sectionHeight_ * static_cast<float>(steps_[static_cast<size_t>(i)]);
    // Rounded down to a whole number: 2900 at velocity 1000 gives 2, while the distance itself
    // stays exact.
    const float duration = velocity_ > 0 ? std::fabs(std::floor(distance / velocity_)) : 0.f;
    longest = std::max(longest, duration);
    xmlLoader::macros::set("duration", toStr(duration));
    xmlLoader::macros::set("dy", toStr(-distance));
    // The macros are read while the file loads; erasing them afterwards keeps them out of later
    // layouts.
    auto action = xmlLoader::load_action_from_file("ini/slotmachine/spin_action.xml");
    xmlLoader::macros::erase("duration");
    xmlLoader::macros::erase("dy");
    if (!action) continue;
    for (engine::Node* strip : strips_[static_cast<size_t>(i)])
      if (engine::Action* copy = action->clone()) strip->runAction(copy);
  }
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(longest),
                                                   engine::CallFunc::create([this] { stop(); })));
}

// Moves a strip that has left the bottom back above its partner. With a reel height of 600 a strip
// at -610 goes to 590, still 600 above the other at -10, so the overshoot is kept.
void SlotMachineLayer::update(float) {
  for (auto& reel : strips_)
    for (engine::Node* strip : reel)
      if (strip->getPositionY() <= -reelHeight_) strip->setPositionY(strip->getPositionY() + 2 * reelHeight_);
}

void SlotMachineLayer::stop() {
  // Counts on from the old section because the strips stay where they stopped: section 4 plus 27
  // steps, modulo 6, is 1.
  for (size_t i = 0; i < sections_.size() && i < steps_.size(); ++i)
    sections_[i] = sectionCount_ > 0 ? (sections_[i] + steps_[i]) % sectionCount_ : 0;
  getAward();
  unscheduleUpdate();
  spinning_ = false;
  runEvent("onstop");
}

// Sorting brings equal symbols together, so comparing neighbours finds a pair: 5, 2, 5 becomes 2,
// 5, 5. The triple is tested first because it would also match as a pair. A key absent from the
// paytable pays 0.
int SlotMachineLayer::multiplierFor(std::vector<int> s) const {
  std::sort(s.begin(), s.end());
  auto pay = [this](const char* key) {
    auto it = paytable_.find(key);
    return it == paytable_.end() ? 0 : it->second;
  };
  if (s.size() >= 3 && s[0] == s[1] && s[1] == s[2]) return pay(s[0] == sevenId_ ? "777" : "xxx");
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == s[i + 1]) return pay(s[i] == sevenId_ ? "77x" : "xx");
  return 0;
}

int SlotMachineLayer::getAward() {
  const int win = multiplierFor(sections_) * stake_;
  if (auto* reward = dynamic_cast<Text*>(getChildByPath("reward/value"))) reward->setString(toStr(win));
  ScoreCounter::shared().addMoney(currency::kGold, win, true);
  UserData::shared().save();
  stake_ = 0;
  return win;
}

// Refuses while the reels run, because the win is paid in stop(), which an action of this layer
// calls.
void SlotMachineLayer::disappearance() {
  if (spinning_) return;
  runEvent("hide");
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.2f), engine::RemoveSelf::create(true)));
}

MenuCallback SlotMachineLayer::get_callback_by_description(const std::string& d) {
  if (d == "spin") return [this](engine::Ref*) { spin(); };
  // The reels pay when they stop; a "get" while they run would pay the last result again.
  if (d == "get")
    return [this](engine::Ref*) {
      if (!spinning_) getAward();
    };
  if (d == "close") return [this](engine::Ref*) { disappearance(); };
  if (d.compare(0, 5, "stake") == 0) {
    const int gold = strTo<int>(d.substr(5));
    return [this, gold](engine::Ref*) { setStake(gold); };
  }
  return LayerExt::get_callback_by_description(d);
}
