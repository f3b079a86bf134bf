#include "engine/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <thread>

#include "engine/Backend.h"
#include "engine/Log.h"

extern char** environ;

namespace engine {

namespace {
Application* g_app = nullptr;
}

Application::Application() { g_app = this; }
Application::~Application() {
  if (g_app == this) g_app = nullptr;
}
Application* Application::getInstance() { return g_app; }

bool Application::openURL(const std::string& url) {
  if (url.empty()) return false;
  Backend* b = getBackend();
  if (!b || b->isHeadless()) {
    log("openURL: %s", url.c_str());
    return true;
  }
  return b->openURL(url);
}

std::string Application::getCurrentLanguageCode() const {
  if (!language_.empty()) return language_;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s(v);
    if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) continue;
    std::string code;
    for (char c : s) {
      if (!std::isalpha(static_cast<unsigned char>(c))) break;
      code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.size() >= 2) return code.substr(0, 2);
  }
  return "en";
}

void Application::messageBox(const std::string& message, const std::string& title) {
  if (Backend* b = getBackend())
    b->messageBox(message, title);
  else
    log("%s: %s", title.c_str(), message.c_str());
}

LaunchOptions& launchOptions() {
  static LaunchOptions o;
  return o;
}

// Weak: the game's own definition replaces it.
__attribute__((weak)) Application* createApplication() { return nullptr; }

bool spawnDesktopOpener(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (rc != 0) {
    log("openURL: cannot start xdg-open");
    return false;
  }
  // reap it in the background so it leaves no zombie
  std::thread([pid] {
    int status;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace engine
