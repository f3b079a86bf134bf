#pragma once
// Desktop back end on SDL2: window, renderer, input and audio.
#include <memory>
#include <string>

#include "engine/Backend.h"

struct SDL_Renderer;

namespace engine {

// nullptr (with the reason) when SDL cannot open a display.
std::unique_ptr<Backend> createSdlBackend(std::string& why);
// The SDL renderer of an SDL back end (nullptr for any other back end); for benchmarks.
SDL_Renderer* sdlRendererOf(Backend* backend);

}  // namespace engine
