#pragma once
// Books the factory names of the engine's visible types and the game's widgets.
#include <string>

class Factory;

void bookVisibleType(Factory& factory, const std::string& name);
