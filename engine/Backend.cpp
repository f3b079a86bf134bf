#include "engine/Backend.h"

#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {
Backend* g_backend = nullptr;
}

Backend* getBackend() { return g_backend; }

void setBackend(Backend* b) {
  if (b == g_backend) return;
  Texture2D::forgetAllHandles();
  g_backend = b;
}

bool Backend::openURL(const std::string& url) {
  log("openURL: %s", url.c_str());
  return true;
}

void Backend::messageBox(const std::string& message, const std::string& title) {
  log("%s: %s", title.c_str(), message.c_str());
}

}  // namespace engine
