#pragma once
// Desktop back end on SDL2: window, renderer, input and audio.
#include <memory>
#include <string>

#include "engine/Backend.h"

namespace engine {

// nullptr (with the reason) when SDL cannot open a display.
std::unique_ptr<Backend> createSdlBackend(std::string& why);

}  // namespace engine
