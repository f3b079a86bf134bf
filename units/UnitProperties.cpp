/*
 * Registers the attribute names of unit files with the XML loader, so that setUnitProperty can
 * switch on an integer id instead of comparing strings. It has to run before unit files are read
 * for those ids to be used. A new attribute needs both an id in the enum and a row here.
 */
#include "units/UnitProperties.h"

namespace unit_property {

void bookAll() {
  // Set before the loop, so later calls return at once and book nothing twice.
  static bool done = false;
  if (done) return;
  done = true;
  // Names are booked exactly as spelled, mixed case included: compare velocityRate with maxlevel.
  static const std::pair<const char*, int> kNames[] = {
      {"radius", kRadius},
      {"health", kHealth},
      {"velocity", kVelocity},
      {"unittype", kUnitType},
      {"effect_on_shoot", kEffectOnShoot},
      {"maxlevel", kMaxLevel},
      {"damagebysector", kDamageBySector},
      {"sectorangle", kSectorAngle},
      {"maxtargets", kMaxTargets},
      {"unitlayer", kUnitLayer},
      {"sound_onmove", kSoundOnMove},
      {"lifecost", kLifeCost},
      {"allowtargets", kAllowTargets},
      {"additionalzorder", kAdditionalZOrder},
      {"exp", kExp},
      {"bullet", kBullet},
      {"bullet_params", kBulletParams},
      {"velocityRate", kVelocityRate},
      {"velocityTime", kVelocityTime},
      {"damage", kDamage},
      {"allowmenu", kAllowMenu},
      {"turnonattack", kTurnOnAttack},
      {"bodytype", kBodyType},
      {"color_fire", kColorFire},
      {"color_ice", kColorIce},
      {"color_electro", kColorElectro},
      {"handradius", kHandRadius},
      {"handradiussector", kHandRadiusSector},
      {"regeneration", kRegeneration},
      {"skill", kSkill},
      {"extraRegenerationValue", kExtraRegenerationValue},
      {"extraRegenerationTime", kExtraRegenerationTime},
      {"trajectory", kTrajectory},
      {"parabolicheight", kParabolicHeight},
      {"steering", kSteering},
      {"bodypart", kBodyPart},
      {"parabolic_duration", kParabolicDuration},
      {"stuck", kStuck},
  };
  for (auto& [name, id] : kNames) xmlLoader::bookProperty(name, id);
}

}  // namespace unit_property
