/*
 * Supplies the behaviour used without a platform side: calls become log lines with an empty
 * answer, and links go to the engine application if there is one.
 */
#include "services/PlatformTransport.h"

#include "engine/Application.h"
#include "engine/Log.h"

namespace ulm {

namespace {
// A saved game travels as one argument; the log needs only its start.
constexpr std::size_t kLoggedArgs = 240;
}  // namespace

std::string PlatformTransport::readString(void*, void* handle) {
  return handle ? std::string(static_cast<const char*>(handle)) : std::string();
}

std::string LoggingTransport::call(const std::string& className, const std::string& method, const std::string& args) {
  // Only the logged copy is cut: 300 bytes show as the first 240 plus "...", while 240 or fewer
  // show whole.
  std::string shown = args.size() > kLoggedArgs ? args.substr(0, kLoggedArgs) + "..." : args;
  engine::logText("[platform] " + className + "." + method + " " + shown);
  return {};
}

bool LoggingTransport::openURL(const std::string& url) {
  if (auto* app = engine::Application::getInstance()) return app->openURL(url);
  engine::logText("[platform] openURL " + url);
  return false;
}

}  // namespace ulm
