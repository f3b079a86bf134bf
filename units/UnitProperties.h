#pragma once
// Loader property ids of the unit files' attributes, booked once with the scene loader so
// that reading a unit file does not go through the generic property table.
#include <string>

#include "framework/xmlLoader.h"

namespace unit_property {

enum Id : int {
  kBase = xmlLoader::kUserProperties + 400,
  kRadius,
  kHealth,
  kVelocity,
  kUnitType,
  kEffectOnShoot,
  kMaxLevel,
  kDamageBySector,
  kSectorAngle,
  kMaxTargets,
  kUnitLayer,
  kSoundOnMove,
  kLifeCost,
  kAllowTargets,
  kAdditionalZOrder,
  kExp,
  kBullet,
  kBulletParams,
  kVelocityRate,
  kVelocityTime,
  kDamage,
  kAllowMenu,
  kTurnOnAttack,
  kBodyType,
  // creeps
  kColorFire,
  kColorIce,
  kColorElectro,
  // landing parties and heroes
  kHandRadius,
  kHandRadiusSector,
  kRegeneration,
  kSkill,
  kExtraRegenerationValue,
  kExtraRegenerationTime,
  // bullets
  kTrajectory,
  kParabolicHeight,
  kSteering,
  kBodyPart,
  kParabolicDuration,
  kStuck,
};

// Books every name above (idempotent).
void bookAll();

}  // namespace unit_property
