/*
 * Turns XML elements into prizes: load stores what is to be paid, and get hands it to ScoreCounter
 * or UserData. Because get works from the stored fields, load has to run first. The registration
 * at the end ties type names to the classes in the factory.
 */
#include "progress/Award.h"

#include <cstdlib>
#include <vector>

#include "framework/Factory.h"
#include "progress/Saturate.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "units/mlTowersInfo.h"

// An unrecognised score name leaves kind_ as it was, which is 0 on a new object; getScoreName then
// returns an empty string.
void AwardScore::load(const pugi::xml_node& element) {
  count_ = element.attribute("count").as_int(0);
  const std::string score = element.attribute("score").as_string("");
  if (score == "gold")
    kind_ = currency::kGold;
  else if (score == "ticket")
    kind_ = currency::kTickets;
}

void AwardScore::get() { Singlton<ScoreCounter>::shared().addMoney(kind_, count_, true); }

std::string AwardScore::getScoreName() const {
  if (kind_ == currency::kGold) return "gold";
  if (kind_ == currency::kTickets) return "ticket";
  return {};
}

void AwardTowerUpgrade::load(const pugi::xml_node& element) {
  tower_ = element.attribute("tower").as_string("");
  // The draw happens here and not in get, so getTowerName already gives the chosen tower before
  // payment. The empty check also keeps the modulo from dividing by zero.
  if (tower_ == "random") {
    std::vector<std::string> towers;
    Singlton<mlTowersInfo>::shared().fetch(towers);
    tower_ = towers.empty() ? std::string() : towers[static_cast<size_t>(std::rand()) % towers.size()];
  }
}

void AwardTowerUpgrade::get() {
  if (tower_.empty()) return;
  auto& ud = Singlton<UserData>::shared();
  const int level = ud.tower_upgradeLevel(tower_);
  // Level 4 becomes 5; at 5 nothing is written.
  if (level < kMaxLevel) ud.tower_upgradeLevel(tower_, level + 1);
}

void AwardHeroPoint::load(const pugi::xml_node& element) { points_ = element.attribute("points").as_int(0); }

void AwardHeroPoint::get() {
  auto& ud = Singlton<UserData>::shared();
  ud.write<int>("heropoints_gift", saturated(static_cast<long long>(ud.get<int>("heropoints_gift", 0)) + points_));
}

void AwardBonus::load(const pugi::xml_node& element) {
  index_ = element.attribute("index").as_int(0);
  count_ = element.attribute("count").as_int(0);
}

void AwardBonus::get() { Singlton<UserData>::shared().bonusitem_add(index_, count_); }

void registerAwardTypes() {
  auto& f = Singlton<Factory>::shared();
  f.book<AwardScore>("awardscore");
  f.book<AwardTowerUpgrade>("awardtowerupgrade");
  f.book<AwardHeroPoint>("awardheropoint");
  f.book<AwardBonus>("awardbonus");
}
