#pragma once
// Prizes: created by the object factory under a type name, configured from an XML element and
// paid with get(). "awardscore" pays a currency, "awardtowerupgrade" a laboratory level,
// "awardheropoint" free hero level-ups, "awardbonus" bonus items.
#include <string>

#include <pugixml.hpp>

#include "engine/Ref.h"

class Award : public engine::Ref {
 public:
  ~Award() override = default;
  virtual int type() const = 0;
  virtual void get() = 0;
  virtual void load(const pugi::xml_node& element) = 0;
  bool init() { return true; }
};

class AwardScore : public Award {
 public:
  int type() const override { return 0; }
  void get() override;  // saved at once
  void load(const pugi::xml_node& element) override;
  // "gold" for kind 1, "ticket" for kind 6, empty otherwise.
  std::string getScoreName() const;
  int getKind() const { return kind_; }
  int getCount() const { return count_; }

 private:
  int kind_ = 0;
  int count_ = 0;
};

class AwardTowerUpgrade : public Award {
 public:
  int type() const override { return 1; }
  // One laboratory level more, never beyond 5. An award without a tower pays nothing.
  void get() override;
  // "random" picks one tower of the catalogue now; with an empty catalogue the award holds no tower.
  void load(const pugi::xml_node& element) override;
  const std::string& getTowerName() const { return tower_; }

  static constexpr int kMaxLevel = 5;

 private:
  std::string tower_;
};

class AwardHeroPoint : public Award {
 public:
  int type() const override { return 2; }
  void get() override;
  void load(const pugi::xml_node& element) override;
  int getPoints() const { return points_; }

 private:
  int points_ = 0;
};

// Books the four type names with the factory ("awardscore", "awardtowerupgrade",
// "awardheropoint", "awardbonus", in this order); part of the start-up registration.
void registerAwardTypes();

class AwardBonus : public Award {
 public:
  int type() const override { return 3; }
  void get() override;
  void load(const pugi::xml_node& element) override;
  int getBonusIndex() const { return index_; }
  int getCount() const { return count_; }

 private:
  int index_ = 0;
  int count_ = 0;
};
