/*
 * Couples a movable unit that carries active skills with a singleton that keeps progression apart
 * from it, keyed by hero name. A Hero holds its own timers, regeneration values and skill list,
 * while experience, skill levels and unlock levels are asked of HeroExp by name. Skill execution
 * is published as a bool through an observer list. The inline table getters of HeroExp take a
 * zero-based index and answer 0 past the end instead of failing.
 */
#pragma once
// The units the player commands, and the progression of every hero across levels.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/ObServer.h"
#include "app/Singlton.h"
#include "units/UnitDesant.h"
#include "units/UnitSkill.h"

struct TripleRoute;

class Hero : public UnitDesant {
 public:
  using SkillObserver = ObServer<Hero, std::function<void(bool executing)>>;

  static IntrusivePtr<Hero> create(const std::string& directory, const std::string& file);
  // An empty hero for the loader, which then reads a node description into it.
  static IntrusivePtr<Hero> create() { return create("", ""); }
  bool init(const std::string& directory, const std::string& file, Unit* previous = nullptr) override;

  void initSkills();
  void moveTo(const Point& point);
  // Hands out the live list, not a copy, so code looping over it must not add or remove skills
  // until the loop is done.
  const std::vector<IntrusivePtr<UnitActiveSkill>>& getActiveSkills() const { return activeSkills_; }
  void removeActiveSkill(UnitActiveSkill* skill);
  virtual std::string getSkill() const { return skill_; }
  void skillExecution(bool executing);
  SkillObserver& skillObserver() { return skillObservers_; }

  void update(float dt) override;
  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element) override;
  void on_die() override;
  void on_die_finish() override;
  void stop_update(float dt) override;
  void die_update(float dt) override;
  virtual void loadXmlActiveSkills(const pugi::xml_node& node);
  virtual IntrusivePtr<UnitActiveSkill> loadXmlActiveSkill(const pugi::xml_node& node);
  virtual void applyExtraRegenaration(float dt);

  float getRegeneration() const { return regeneration_; }

  // Route finding along the board's roads (exposed for tests).
  bool checkRoute(const TripleRoute& road, const Point& from, const Point& to, std::vector<Point>& out, bool wide) const;
  void findTwoRoute(const Point& point, std::vector<Point>& out) const;
  void finalizateRoute(const Point& point, std::vector<Point>& route) const;

 protected:
  bool setUnitProperty(int id, const std::string& value) override;

 private:
  float resurrectionTimer_ = 0;
  float regeneration_ = 0;
  float extraRegenerationValue_ = 0;
  float extraRegenerationTime_ = 0;
  std::string skill_;
  std::vector<IntrusivePtr<UnitActiveSkill>> activeSkills_;
  SkillObserver skillObservers_;
};

class HeroExp : public Singlton<HeroExp> {
 public:
  void onCreate() override;

  float getEXP(const std::string& name) const;
  void setEXP(const std::string& name, float exp, bool notify);
  float getLevel(float exp) const;
  void skills(const std::string& name, std::vector<unsigned>& out);
  void setSkills(const std::string& name, const std::vector<unsigned>& levels);
  int skillPoints(const std::string& name);
  bool isHeroAvailabled(const std::string& name) const;
  void heroBought(const std::string& name);
  void checkUnlockedHeroes();
  unsigned getLevelForUnlockHero(const std::string& name) const;
  // With 5 thresholds, i runs from 0 to 4 and i = 5 gives 0, so a caller should compare with
  // getMaxLevel() before reading 0 as a real threshold.
  float getHeroLevelExtValue(unsigned i) const { return i < thresholds_.size() ? thresholds_[i] : 0.f; }
  unsigned getMaxLevel() const { return static_cast<unsigned>(thresholds_.size()); }
  float getExpOnLevelFinished(unsigned levelIndex) const {
    return levelIndex < levelExp_.size() ? levelExp_[levelIndex] : 0.f;
  }
  // The cost table has its own length, separate from thresholds_, and a result of 0 can mean
  // either a stored zero or an index past its end.
  float getCostLevelup(unsigned i) const { return i < levelupCosts_.size() ? static_cast<float>(levelupCosts_[i]) : 0.f; }
  int getCostResurrection() const { return resurrectionCost_; }
  // Returns a copy of the front name and leaves the queue as it is; an empty string means nobody
  // is waiting. Read the name first, then call popHeroOnTestDrive to move on.
  std::string getHeroOnTestDrive() const { return testDrive_.empty() ? std::string() : testDrive_.front(); }
  void popHeroOnTestDrive() {
    if (!testDrive_.empty()) testDrive_.pop_front();
  }

 private:
  int resurrectionCost_ = 0;
  std::vector<float> thresholds_;
  std::vector<float> levelExp_;
  std::vector<unsigned> levelupCosts_;
  std::map<std::string, unsigned> unlockLevels_;
  std::map<std::string, std::vector<unsigned>> skills_;
  std::deque<std::string> testDrive_;
};
