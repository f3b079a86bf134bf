/*
 * Works out hero levels, skill points and level prices from the stored experience and skills, and
 * writes purchases back. Level, span and free points are never stored: they are computed on each
 * call, so a change of experience or skills shows in the next query. The functions that change
 * something save the user data themselves.
 */
#include "screens/HeroProgress.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "units/Hero.h"

namespace {
// Saved experience may be anything a broken or edited file holds: a level is always a whole
// number between 0 and the top level.
int wholeLevel(float exp) {
  const HeroExp& he = HeroExp::shared();
  const float level = he.getLevel(exp);
  // Converting NaN, infinity or an oversized float to int is undefined, so these cases are settled
  // before the cast. A level of 2.7 becomes 2.
  if (!std::isfinite(level) || level <= 0) return 0;
  return static_cast<int>(std::min<float>(level, static_cast<float>(he.getMaxLevel())));
}
}  // namespace

std::string heroName(int number) { return "hero" + std::to_string(number + 1); }

int heroNumberFromName(const std::string& name) {
  // Walks back over the trailing digits: "hero12" leaves "12" and gives 11.
  std::size_t start = name.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
  const std::string digits = name.substr(start);
  // Six digits at most keep std::stoi within the range of int, so it cannot throw here.
  if (digits.empty() || digits.size() > 6) return -1;
  return std::stoi(digits) - 1;
}

std::vector<int> heroRoster() {
  std::vector<int> list;
  // The clamp bounds the loop whatever the configuration holds. A count of 8 lists 0 to 5 and 7.
  const int count = std::clamp(strTo<int>(Config::get("heroesCount")), 0, 1000);
  for (int n = 0; n < count; ++n)
    if (n != 6) list.push_back(n);
  return list;
}

bool heroIsUsable(int number) {
  if (number < 0) return false;
  const std::string available = Config::get("heroesAvailabled");
  // An empty heroesAvailabled falls back to heroesCount, so the whole count is usable by number.
  const int limit = strTo<int>(available.empty() ? Config::get("heroesCount") : available);
  return number < limit && HeroExp::shared().isHeroAvailabled(heroName(number));
}

bool heroIsSelected(int number) {
  if (number < 0) return false;
  const auto list = UserData::shared().hero_getSelected();
  return std::find(list.begin(), list.end(), static_cast<unsigned>(number)) != list.end();
}

float HeroLevelSpan::fraction() const {
  // Also keeps the division below from meeting a zero span. With low 100, high 300 and exp 150 the
  // result is 0.25.
  if (top || high <= low) return 0;
  return std::clamp((exp - low) / (high - low), 0.f, 1.f);
}

HeroLevelSpan heroLevelSpan(int number) {
  const HeroExp& he = HeroExp::shared();
  HeroLevelSpan s;
  s.exp = he.getEXP(heroName(number));
  if (!std::isfinite(s.exp)) s.exp = 0;
  s.level = wholeLevel(s.exp);
  s.top = s.level >= static_cast<int>(he.getMaxLevel());
  // Threshold n is where level n + 1 begins: level 3 runs from threshold 2 to threshold 3, and
  // level 0 starts at 0.
  s.low = s.level >= 1 ? he.getHeroLevelExtValue(static_cast<unsigned>(s.level - 1)) : 0.f;
  s.high = s.top ? s.low : he.getHeroLevelExtValue(static_cast<unsigned>(s.level));
  return s;
}

std::vector<unsigned> heroSkills(int number) {
  std::vector<unsigned> levels;
  HeroExp::shared().skills(heroName(number), levels);
  // Exactly five entries come back however many were stored, so callers may index 0 to 4 without a
  // check.
  levels.resize(kHeroSkills, 0);
  for (unsigned& l : levels) l = std::min(l, kHeroSkillMax);
  return levels;
}

int heroFreePoints(int number) {
  long spent = 0;
  for (unsigned l : heroSkills(number)) spent += l;
  // Level 7 with skills 2, 1, 0, 0, 0 leaves 4 points. Because points are derived, setting the
  // skills to 0 is enough to give them back.
  const long free = static_cast<long>(wholeLevel(HeroExp::shared().getEXP(heroName(number)))) - spent;
  return static_cast<int>(std::max(0L, free));
}

bool heroCanRaiseSkill(int number, int skill) {
  if (skill < 0 || skill >= kHeroSkills || !heroIsUsable(number)) return false;
  return heroFreePoints(number) >= 1 && heroSkills(number)[static_cast<std::size_t>(skill)] < kHeroSkillMax;
}

bool heroRaiseSkill(int number, int skill) {
  if (!heroCanRaiseSkill(number, skill)) return false;
  std::vector<unsigned> levels = heroSkills(number);
  // The list holds the capped levels and is written back whole, so a stored level above 3 is also
  // saved as 3.
  levels[static_cast<std::size_t>(skill)] += 1;
  HeroExp::shared().setSkills(heroName(number), levels);
  UserData::shared().save();
  return true;
}

void heroResetSkills(int number) {
  HeroExp::shared().setSkills(heroName(number), std::vector<unsigned>(kHeroSkills, 0));
  UserData::shared().save();
}

int heroBuyLevelCost(int number) {
  if (UserData::shared().get<int>("heropoints_gift", 0) >= 1) return 0;
  const HeroLevelSpan s = heroLevelSpan(number);
  if (s.top) return 0;
  const float cost = HeroExp::shared().getCostLevelup(static_cast<unsigned>(s.level));
  if (!std::isfinite(cost) || cost <= 0) return 0;
  return static_cast<int>(std::min<float>(cost, static_cast<float>(std::numeric_limits<int>::max())));
}

HeroBuyResult heroBuyLevel(int number) {
  if (!heroIsUsable(number)) return HeroBuyResult::unavailable;
  const HeroLevelSpan s = heroLevelSpan(number);
  // At the top level there is no next threshold to move to (it reads 0): buying would wipe the
  // hero's experience and spend a free level-up for nothing.
  if (s.top) return HeroBuyResult::unavailable;
  // The price must be read before setEXP: it depends on the current level, and afterwards it would
  // be that of the level after.
  const int price = heroBuyLevelCost(number);
  auto& score = ScoreCounter::shared();
  if (score.getMoney(currency::kGold) < price) return HeroBuyResult::shortOfGold;
  const std::string name = heroName(number);
  // Experience is set to the threshold, not added to it, so progress already made within the level
  // is not carried over.
  HeroExp::shared().setEXP(name, HeroExp::shared().getHeroLevelExtValue(static_cast<unsigned>(s.level)), true);
  score.subMoney(currency::kGold, price, true, "heroroom:" + name);
  if (price == 0) {
    auto& ud = UserData::shared();
    ud.write<int>("heropoints_gift", std::max(0, ud.get<int>("heropoints_gift", 0) - 1));
  }
  UserData::shared().save();
  return HeroBuyResult::bought;
}

float heroAddVideoExperience(int number) {
  const HeroLevelSpan s = heroLevelSpan(number);
  const float gain = (s.high - s.low) * 0.1f;
  // Written as a negation so that NaN is refused too. A span of 100 to 300 gives 20; at the top
  // level low equals high and the gain is 0.
  if (!(gain > 0)) return 0;
  HeroExp::shared().setEXP(heroName(number), s.exp + gain, true);
  UserData::shared().save();
  return gain;
}
