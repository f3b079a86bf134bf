#include "services/PlayServises.h"

#include <atomic>
#include <vector>

#include "progress/EngineSeams.h"

namespace {

struct State {
  std::atomic<bool> connected{false};
  std::unique_ptr<PlayServises::Platform> platform;
  std::vector<std::function<void()>> onConnected;
  std::vector<std::function<void(const std::string&)>> onFetched;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void PlayServises::setPlatform(std::unique_ptr<Platform> platform) { state().platform = std::move(platform); }

void PlayServises::init() {
  if (state().platform) state().platform->connect();
}

bool PlayServises::isConnected() { return state().connected.load(); }

void PlayServises::addCallbackOnConnected(std::function<void()> callback) {
  state().onConnected.push_back(std::move(callback));
}

void PlayServises::addCallbackOnFetchedSaveGame(std::function<void(const std::string&)> callback) {
  state().onFetched.push_back(std::move(callback));
}

void PlayServises::iCloud::saveGame(const std::string& text) {
  if (!isConnected() || !state().platform) {
    progress_engine::log("[PlayService] Not connected");
    return;
  }
  progress_engine::log("[PlayService] saveGame: begin");
  state().platform->saveGame(text);
  progress_engine::log("[PlayService] saveGame: end");
}

void PlayServises::iCloud::fetchGame() {
  if (!isConnected() || !state().platform) {
    progress_engine::log("[PlayService] Not connected");
    return;
  }
  progress_engine::log("[PlayService] fetchGame: begin");
  state().platform->fetchGame();
  progress_engine::log("[PlayService] fetchGame: end");
}

void PlayServises::playConnected() {
  state().connected = true;
  progress_engine::performInMainThread([] {
    // Copied: a callback may add further callbacks.
    auto callbacks = state().onConnected;
    for (auto& cb : callbacks)
      if (cb) cb();
  });
}

void PlayServises::playConnectFailed() { state().connected = false; }

void PlayServises::savedGameFetchGameSucceeded(const std::string& text) {
  progress_engine::performInMainThread([text] {
    auto callbacks = state().onFetched;
    for (auto& cb : callbacks)
      if (cb) cb(text);
  });
}

void PlayServises::reset() {
  state().connected = false;
  state().platform.reset();
  state().onConnected.clear();
  state().onFetched.clear();
}
