/*
 * Offers a daily gift in two windows that share one gift list, one stored gift time and one way of
 * paying. DailyReward::init() reads the list and calls the subclass's generateGift(), so the gift
 * is settled before the subclass loads its layout and can be passed to it through macros. Nothing
 * is paid at that point: giveGift() runs when the streak window is closed or when the wheel's spin
 * time is over. The streak follows calendar days, while the wheel waits 86400 seconds from the
 * last gift.
 */
#include "screens/DailyReward.h"

#include <cstdio>
#include <cstdlib>

#include "app/ValueConvert.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/FileUtils.h"
#include "engine/Menu.h"
#include "framework/Text.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/LayoutSheets.h"

namespace {

std::tm localTime(time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Calendar days are compared by year and day of the year: a gift a year ago is not "today".
bool sameDay(time_t a, time_t b) {
  const std::tm ta = localTime(a), tb = localTime(b);
  return ta.tm_year == tb.tm_year && ta.tm_yday == tb.tm_yday;
}

}  // namespace

// ---- shared rules ------------------------------------------------------------------------

bool DailyReward::init() {
  if (!LayerExt::init()) return false;
  pugi::xml_document doc;
  if (!engine::FileUtils::getInstance()->isFileExist(kGiftsFile) || !xmlLoader::loadDocument(doc, kGiftsFile))
    return false;
  gifts_.clear();
  for (auto e : doc.document_element().child("gifts").children()) {
    if (e.type() != pugi::node_element) continue;
    gifts_.emplace_back(giftType(e.name()), e.attribute("count").as_int(0));
  }
  // Both generateGift() versions index the list and take a remainder by its size, so an empty list
  // has to stop here.
  if (gifts_.empty()) return false;
  gift_ = generateGift();
  return true;
}

bool DailyReward::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name != "resources") return LayerExt::loadXmlEntity(name, element);
  loadLayoutSheets(element);
  return true;
}

int DailyReward::giftType(const std::string& name) {
  if (name == "gold") return 0;
  if (name == "fuel") return 1;
  if (name == "ticket") return 6;
  // The items take the types 7 to 11. "item3" gives 6 + 3 = 9, and pay() subtracts the 6 again to
  // reach bonus item 3.
  if (name.size() == 5 && name.compare(0, 4, "item") == 0 && name[4] >= '1' && name[4] <= '5') return 6 + (name[4] - '0');
  return 12;
}

void DailyReward::pay(const Gift& gift) {
  const auto [type, count] = gift;
  auto& score = ScoreCounter::shared();
  if (type == 0)
    score.addMoney(currency::kGold, count, true);
  else if (type == 1)
    score.addMoney(currency::kFuel, count, true);
  else if (type == 6)
    score.addMoney(currency::kTickets, count, true);
  else if (type >= 7) {
    UserData::shared().bonusitem_add(type - 6, count);
  }
  // The branches above change the document in memory only; this one save writes the payment to the
  // file.
  UserData::shared().save();
}

// The time is stored and saved before the payment. If the game ends between the two saves, the
// gift counts as taken and cannot be collected twice.
void DailyReward::giveGift() {
  auto& ud = UserData::shared();
  ud.write<int>("GameOpenLastTime", static_cast<int>(std::time(nullptr)));
  ud.save();
  pay(gift_);
}

time_t DailyReward::getLastGiftTime() { return UserData::shared().get<int>("GameOpenLastTime", 0); }

// With no stored time the last gift counts as 0, so the first one is due at once. The comparison
// is strict: after exactly 86400 seconds the gift is not yet due.
bool DailyReward::isGifted24hPassed() { return getLastGiftTime() + 86400 < std::time(nullptr); }

bool DailyReward::isGiftedToday() {
  const time_t last = getLastGiftTime();
  // A time of 0 means that no gift was recorded, so it is not compared as a date.
  return last != 0 && sameDay(std::time(nullptr), last);
}

bool DailyReward::isGiftedYesterday() {
  const time_t last = getLastGiftTime();
  return last != 0 && sameDay(std::time(nullptr) - 86400, last);
}

int DailyReward::getComboCount() { return UserData::shared().get<int>("GameOpenComboCount", 0); }

void DailyReward::incComboCount() {
  UserData::shared().write<int>("GameOpenComboCount", getComboCount() + 1);
  UserData::shared().save();
}

void DailyReward::resetComboCount() {
  UserData::shared().write<int>("GameOpenComboCount", 0);
  UserData::shared().save();
}

DailyReward::Time DailyReward::getTimeToNight() {
  const std::tm tm = localTime(std::time(nullptr));
  // Counts to 23:59:59 local time: at 21:15:30 the result is 2, 44, 29.
  return {23 - tm.tm_hour, 59 - tm.tm_min, 59 - tm.tm_sec};
}

DailyReward::Time DailyReward::getTimeToNext24hGift() {
  long long left = static_cast<long long>(getLastGiftTime()) + 86400 - static_cast<long long>(std::time(nullptr));
  if (left < 0) left = 0;
  // 3725 seconds left give 1, 2, 5. Hours are not wrapped, so right after a gift the result is 24,
  // 0, 0.
  return {static_cast<int>(left / 3600), static_cast<int>(left / 60 % 60), static_cast<int>(left % 60)};
}

// ---- the streak window ---------------------------------------------------------------------

IntrusivePtr<DailyRewardInstant> DailyRewardInstant::create() {
  auto layer = make_intrusive<DailyRewardInstant>();
  if (!layer->init()) return {};
  return layer;
}

DailyReward::Gift DailyRewardInstant::generateGift() {
  // The streak is stored only when the gift is taken: a window that is shown again the same day
  // (the game closed while it was up) offers the same gift instead of moving the streak on.
  streak_ = isGiftedYesterday() ? getComboCount() + 1 : 0;
  const int streak = streak_;
  const int n = static_cast<int>(gifts_.size());
  // Streaks count from 0 and walk the list in order. With 5 gifts, a stored count of 2 and a gift
  // yesterday, the streak is 3 and the fourth gift is offered; from streak 5 on the gift is drawn
  // at random.
  if (streak < n) return gifts_[static_cast<size_t>(streak)];
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  return gifts_[static_cast<size_t>(std::rand() % n)];
}

bool DailyRewardInstant::init() {
  if (!engine::FileUtils::getInstance()->isFileExist(kPopupFile)) return false;
  if (!DailyReward::init()) return false;
  std::vector<std::string> names{"win_type", "win_count"};
  // The macros have to be set before the layout is loaded, because it takes its values from them.
  xmlLoader::macros::set("win_type", toStr(gift_.first));
  xmlLoader::macros::set("win_count", toStr(gift_.second));
  const int streak = streak_;
  for (size_t i = 1; i <= gifts_.size(); ++i) {
    const std::string box = "box" + toStr(static_cast<int>(i));
    // Boxes up to and including today's are active: streak 2 marks boxes 1, 2 and 3.
    xmlLoader::macros::set(box + "_active", static_cast<int>(i) - 1 <= streak ? "1" : "0");
    xmlLoader::macros::set(box + "_type", toStr(gifts_[i - 1].first));
    xmlLoader::macros::set(box + "_count", toStr(gifts_[i - 1].second));
    for (const char* part : {"_active", "_type", "_count"}) names.push_back(box + part);
  }
  NodeExt::load(kPopupFile);
  // Erased once the layout is built, so these values do not carry over into layouts loaded later.
  for (const auto& n : names) xmlLoader::macros::erase(n);
  if (auto* close = dynamic_cast<engine::MenuItem*>(getChildByPath("bg/menu/close")))
    close->setCallback([this](engine::Ref* sender) { cb_close(sender); });
  playIntro();
  return true;
}

void DailyRewardInstant::playIntro() {
  runEvent("appearance");
  auto growIn = [this](const char* path, float delay) {
    engine::Node* node = getChildByPath(path);
    if (!node) return;
    // The scale given by the layout is read before it is set to 0, since it is the size the node
    // grows back to.
    const float sx = node->getScaleX(), sy = node->getScaleY();
    node->setScale(0);
    node->runAction(engine::Sequence::createWithTwoActions(
        engine::DelayTime::create(delay), engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, sx, sy))));
  };
  growIn("bg/subtitle", 0.3f);
  growIn("bg/prize", 0.7f);
}

void DailyRewardInstant::playOutro() {
  // When runEvent() returns false the window removes itself at once.
  if (!runEvent("disappearance")) removeFromParent();
}

void DailyRewardInstant::cb_close(engine::Ref*) {
  // One gift per window, however often the button is pressed during the outro.
  if (closed_) return;
  closed_ = true;
  // playOutro() may remove the window and with it the last outside reference, while streak_ and
  // gift_ are still needed below.
  IntrusivePtr<DailyRewardInstant> keep(this);
  playOutro();
  // Written before giveGift(), whose save then stores the streak together with the gift time.
  UserData::shared().write<int>("GameOpenComboCount", streak_);
  giveGift();
}

MenuCallback DailyRewardInstant::get_callback_by_description(const std::string& d) {
  if (d == "close") return [this](engine::Ref* s) { cb_close(s); };
  return DailyReward::get_callback_by_description(d);
}

// ---- the daily wheel -----------------------------------------------------------------------

IntrusivePtr<DailyRewardRoulette> DailyRewardRoulette::create() {
  auto layer = make_intrusive<DailyRewardRoulette>();
  if (!layer->init()) return {};
  return layer;
}

DailyReward::Gift DailyRewardRoulette::generateGift() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  const int n = static_cast<int>(gifts_.size());
  index_ = std::rand() % n;
  // The circle is split into equal sectors: with 8 gifts, index 3 lies at 135 degrees.
  angle_ = static_cast<float>(index_) * 360.f / static_cast<float>(n);
  return gifts_[static_cast<size_t>(index_)];
}

bool DailyRewardRoulette::init() {
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  if (!DailyReward::init()) return false;
  // 1440 degrees are four full turns, so the wheel spins visibly and still stops at the chosen
  // angle: 135 becomes 1575.
  xmlLoader::macros::set("giftAngle", toStr(angle_ + 1440.f));
  xmlLoader::macros::set("giftNum", toStr(index_ + 1));
  // The sectors show the gift list, so the wheel follows the data file.
  std::vector<std::string> names{"giftAngle", "giftNum"};
  for (size_t i = 1; i <= gifts_.size(); ++i) {
    const std::string g = "gift" + toStr(static_cast<int>(i));
    xmlLoader::macros::set(g + "_type", toStr(gifts_[i - 1].first));
    xmlLoader::macros::set(g + "_count", toStr(gifts_[i - 1].second));
    names.push_back(g + "_type");
    names.push_back(g + "_count");
  }
  NodeExt::load(kLayout);
  for (const auto& n : names) xmlLoader::macros::erase(n);
  // Both nodes may be missing from the layout, so update() tests them before use.
  timer_ = getChildByPath("timer");
  spin_ = getChildByPath("menu/spin");
  setDisapparanceOnBackButton();
  runEvent("show");
  // A step of 0 passes the half-second limit in update(), so the timer text and the button are
  // right before the first frame.
  update(0);
  scheduleUpdate();
  return true;
}

void DailyRewardRoulette::update(float dt) {
  elapsed_ += dt;
  // Frame times add up until half a second is reached, which keeps the text from being rebuilt
  // each frame.
  if (elapsed_ < 0.5f && dt > 0) return;
  elapsed_ = 0;
  const Time t = getTimeToNext24hGift();
  char text[48];
  std::snprintf(text, sizeof text, "%02d : %02d : %02d", t.hours, t.minutes, t.seconds);
  if (auto* label = dynamic_cast<Text*>(timer_)) label->setString(text);
  if (spin_) spin_->setVisible(!spinning_ && isGifted24hPassed());
}

void DailyRewardRoulette::spin(engine::Ref* sender) {
  // A spin only while the day's gift is due; the button may still be on screen for a frame.
  if (spinning_ || !isGifted24hPassed()) return;
  spinning_ = true;
  if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
  runEvent("spin");
  // Used when the layout has no "rotate" action with a duration; otherwise the payout waits as
  // long as the wheel turns.
  float duration = 5.f;
  if (auto rotate = getAction("rotate"))
    if (auto* timed = dynamic_cast<engine::FiniteTimeAction*>(rotate.ptr())) duration = timed->getDuration();
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(duration), engine::CallFunc::create([this] {
    // Stores the gift time before spinning_ is cleared, so the next update() finds the gift no
    // longer due and keeps the button hidden.
    giveGift();
    spinning_ = false;
    runEvent("onwin");
  })));
}

MenuCallback DailyRewardRoulette::get_callback_by_description(const std::string& d) {
  if (d == "spin") return [this](engine::Ref* s) { spin(s); };
  if (d == "close") return [this](engine::Ref*) { disappearance(); };
  return [this, d](engine::Ref*) { runEvent(d); };
}
