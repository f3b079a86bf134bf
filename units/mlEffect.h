#pragma once
// Combat arithmetic of one unit: what it inflicts on others when it hits them ("positive":
// damage, fire/ice/electricity over time, slowdown) and resists (armour, elemental
// resistances), and what currently acts on the unit itself (timers, rates, slowdown).
#include <pugixml.hpp>

class Unit;

class mlEffect {
 public:
  explicit mlEffect(Unit* owner = nullptr) : owner_(owner) {}
  mlEffect(const mlEffect& o) { copyFrom(o); }
  mlEffect& operator=(const mlEffect& o) {
    copyFrom(o);
    return *this;
  }

  void load(const pugi::xml_node& node);
  // Copies every value but the owner.
  void copyFrom(const mlEffect& other);
  void setUnit(Unit* unit) { owner_ = unit; }
  Unit* getUnit() const { return owner_; }

  // Takes in the attacker's offensive values.
  void applyEffects(const mlEffect& attacker);
  void update(float dt);
  float computeDamage(const mlEffect& attacker) const;
  float computeMoveVelocityRate() const;
  float computeExtendedDamage(float dt) const;

  // Running state (what acts on this unit).
  float velocityMoveRate = 1;
  float velocityMoveTimeLeft = 0;
  float armorLowRate = 0;
  float armorLowTimeLeft = 0;
  float fireTimeLeft = 0;
  float fireRate = 0;
  float iceTimeLeft = 0;
  float iceRate = 0;
  float electroTimeLeft = 0;
  float electroRate = 0;
  float fireAmount = 0;
  float iceAmount = 0;
  float electroAmount = 0;
  // Offensive and defensive values.
  float damage = 0;
  float armor = 0;
  bool canBeStopped = false;
  float offFireRate = 0;
  float offIceRate = 0;
  float offElectroRate = 0;
  float offVelocityRate = 1;
  float offFireTime = 0;
  float offIceTime = 0;
  float offElectroTime = 0;
  float offVelocityTime = 0;
  float fireResist = 1;
  float electroResist = 1;
  float iceResist = 1;

 private:
  Unit* owner_ = nullptr;
};
