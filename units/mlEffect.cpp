/*
 * Works out what a hit leaves on a unit and how that wears off. load() fills the values from XML,
 * applyEffects() merges an attacker's offensive values into the running timers and rates, and
 * update() counts the timers down. The compute methods only read this state, so the order in which
 * they and update() run within a step matters.
 */
#include "units/mlEffect.h"

#include <algorithm>

// Each attribute falls back to the value already held, so loading a second node over the first
// changes only what that node names.
void mlEffect::load(const pugi::xml_node& node) {
  if (!node) return;
  if (pugi::xml_node p = node.child("positive")) {
    damage = p.attribute("damage").as_float(damage);
    armor = p.attribute("armor").as_float(armor);
    if (pugi::xml_attribute a = p.attribute("isCanStoppedMove")) canBeStopped = a.as_bool();
    offFireRate = p.attribute("fireRate").as_float(offFireRate);
    offIceRate = p.attribute("iceRate").as_float(offIceRate);
    offElectroRate = p.attribute("electroRate").as_float(offElectroRate);
    offVelocityRate = p.attribute("velocityRate").as_float(offVelocityRate);
    offFireTime = p.attribute("fireTime").as_float(offFireTime);
    offIceTime = p.attribute("iceTime").as_float(offIceTime);
    offElectroTime = p.attribute("electroTime").as_float(offElectroTime);
    offVelocityTime = p.attribute("velocityTime").as_float(offVelocityTime);
    fireResist = p.attribute("fireResist").as_float(fireResist);
    electroResist = p.attribute("electroResist").as_float(electroResist);
    iceResist = p.attribute("iceResist").as_float(iceResist);
  }
  if (pugi::xml_node n = node.child("negative")) {
    velocityMoveRate = n.attribute("velocityMoveRate").as_float(velocityMoveRate);
    velocityMoveTimeLeft = n.attribute("velocityMoveTimeLeft").as_float(velocityMoveTimeLeft);
    armorLowRate = n.attribute("armorLowRate").as_float(armorLowRate);
    armorLowTimeLeft = n.attribute("armorLowTimeLeft").as_float(armorLowTimeLeft);
  }
}

// The copy constructor and assignment both come through here, so a new field must be added to this
// list or copies will miss it. A copy-constructed object starts without an owner.
void mlEffect::copyFrom(const mlEffect& o) {
  Unit* keep = owner_;
  velocityMoveRate = o.velocityMoveRate;
  velocityMoveTimeLeft = o.velocityMoveTimeLeft;
  armorLowRate = o.armorLowRate;
  armorLowTimeLeft = o.armorLowTimeLeft;
  fireTimeLeft = o.fireTimeLeft;
  fireRate = o.fireRate;
  iceTimeLeft = o.iceTimeLeft;
  iceRate = o.iceRate;
  electroTimeLeft = o.electroTimeLeft;
  electroRate = o.electroRate;
  fireAmount = o.fireAmount;
  iceAmount = o.iceAmount;
  electroAmount = o.electroAmount;
  damage = o.damage;
  armor = o.armor;
  canBeStopped = o.canBeStopped;
  offFireRate = o.offFireRate;
  offIceRate = o.offIceRate;
  offElectroRate = o.offElectroRate;
  offVelocityRate = o.offVelocityRate;
  offFireTime = o.offFireTime;
  offIceTime = o.offIceTime;
  offElectroTime = o.offElectroTime;
  offVelocityTime = o.offVelocityTime;
  fireResist = o.fireResist;
  electroResist = o.electroResist;
  iceResist = o.iceResist;
  owner_ = keep;
}

namespace {
// Amounts add up over hits, while time and rate keep the larger value. Resistance divides: rate 10
// for time 3 against resistance 2 adds 15, and raises the time to at least 3 and the rate to at
// least 5.
void intake(float& amount, float& timeLeft, float& rate, float offRate, float offTime, float resist) {
  amount += std::max(0.f, offRate * offTime / resist);
  timeLeft = std::max(timeLeft, offTime);
  rate = std::max(rate, offRate / resist);
  timeLeft = std::max(0.f, timeLeft);
  rate = std::max(0.f, rate);
}
}  // namespace

void mlEffect::applyEffects(const mlEffect& a) {
  intake(fireAmount, fireTimeLeft, fireRate, a.offFireRate, a.offFireTime, fireResist);
  intake(iceAmount, iceTimeLeft, iceRate, a.offIceRate, a.offIceTime, iceResist);
  intake(electroAmount, electroTimeLeft, electroRate, a.offElectroRate, a.offElectroTime, electroResist);
  velocityMoveTimeLeft = std::max(velocityMoveTimeLeft, a.offVelocityTime);
  // The smaller rate wins, so the strongest slowdown holds; the default offVelocityRate of 1
  // cannot weaken it.
  velocityMoveRate = std::max(0.f, std::min(velocityMoveRate, a.offVelocityRate));
}

void mlEffect::update(float dt) {
  // Clamping to exactly 0 is what makes the == 0 tests below reliable.
  auto down = [dt](float& t) { t = std::max(0.f, t - dt); };
  down(fireTimeLeft);
  down(iceTimeLeft);
  down(electroTimeLeft);
  down(velocityMoveTimeLeft);
  down(armorLowTimeLeft);
  if (fireTimeLeft == 0) fireAmount = 0;
  if (iceTimeLeft == 0) iceAmount = 0;
  if (electroTimeLeft == 0) electroAmount = 0;
}

float mlEffect::computeDamage(const mlEffect& attacker) const { return std::max(0.f, attacker.damage - armor); }

float mlEffect::computeMoveVelocityRate() const {
  return velocityMoveTimeLeft > 0 ? std::max(0.f, velocityMoveRate) : 1.f;
}

float mlEffect::computeExtendedDamage(float dt) const {
  auto c = [dt](float t) { return std::max(0.f, std::min(dt, t)); };
  return std::max(0.f, fireRate * c(fireTimeLeft) + iceRate * c(iceTimeLeft) + electroRate * c(electroTimeLeft));
}
