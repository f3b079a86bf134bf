#pragma once
// The rules every hero screen shares (the hero room, its card, the older selection window and
// the squad panel): which heroes are listed, where a hero stands within its level, the price
// and purchase of a level, skill points, and the experience a rewarded video gives. Every
// change goes straight to the hero-experience catalogue or the saved data and is saved.
#include <string>
#include <vector>

// Hero n (from 0) is "hero" + (n + 1) everywhere a name is needed.
std::string heroName(int number);
// The number at the end of a hero name ("hero3" -> 2); -1 when the text ends in no number.
int heroNumberFromName(const std::string& name);
// The heroes the screens list: 0 .. heroesCount - 1, without number 6.
std::vector<int> heroRoster();
// The hero's card can be used: its number is below heroesAvailabled and it is available.
bool heroIsUsable(int number);
bool heroIsSelected(int number);

// Where the hero's experience stands: its whole level, the experience at which that level
// began and where the next one begins (both the same at the top level).
struct HeroLevelSpan {
  int level = 0;
  bool top = false;
  float exp = 0;
  float low = 0;
  float high = 0;
  // 0 .. 1 of the way from low to high (0 at the top level).
  float fraction() const;
};
HeroLevelSpan heroLevelSpan(int number);

// Free skill points: the whole level minus the levels already spent; never negative.
int heroFreePoints(int number);
// The hero's five skill levels, each read as at most 3.
std::vector<unsigned> heroSkills(int number);
inline constexpr int kHeroSkills = 5;
inline constexpr unsigned kHeroSkillMax = 3;
// A point can go into the skill: the card is usable, a point is free and the skill is below 3.
bool heroCanRaiseSkill(int number, int skill);
// Spends one point on the skill and saves; false (nothing changes) when it cannot be raised.
bool heroRaiseSkill(int number, int skill);
// Every skill back to 0, all points free again, saved.
void heroResetSkills(int number);

// The price of the next level in gold: 0 while free level-ups ("heropoints_gift") remain, the
// level's listed cost below the top level, 0 at the top.
int heroBuyLevelCost(int number);
enum class HeroBuyResult { bought, shortOfGold, unavailable };
// Gold covering the price moves the hero's experience to where its next level begins, takes
// the gold (or one free level-up) and saves. Short gold changes nothing; a hero at the top
// level or whose card cannot be used is not levelled.
HeroBuyResult heroBuyLevel(int number);

// What a watched video pays: a tenth of the current level's span, nothing at the top level.
// Returns the experience added (saved).
float heroAddVideoExperience(int number);
