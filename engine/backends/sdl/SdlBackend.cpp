#include "engine/backends/sdl/SdlBackend.h"

namespace engine {

// The window back end lands next; until then the desktop runs headless.
std::unique_ptr<Backend> createSdlBackend(std::string& why) {
  why = "the SDL back end is not in this build yet";
  return nullptr;
}

}  // namespace engine
