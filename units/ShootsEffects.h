#pragma once
// Visuals of a hit: splashes, beams, lightning, flames, electric glow, ice crystals, freezing
// blocks and healing sparkles, built from the shooter's "effect_on_shoot" description.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "framework/IntrusivePtr.h"

class Unit;

std::vector<IntrusivePtr<engine::Node>> ShootsEffectsCreate(Unit* shooter, Unit* target, const std::string& description);
void ShootsEffectsClear();
