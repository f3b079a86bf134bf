/*
 * Connects the game to the games service through one shared State. Outgoing calls pass only when
 * the connected flag is set and a platform object exists; otherwise they are logged and dropped,
 * with no queue or retry. Incoming reports change the flag at once on the reporting thread, then
 * post the callbacks to the main thread. Callbacks should be added before init(), so that the
 * first connection report finds them.
 */
#include "services/PlayServises.h"

#include <atomic>
#include <vector>

#include "progress/EngineSeams.h"
#include "services/JniUtils.h"

namespace {

// Only the flag is atomic, because platform threads write it. The platform pointer and the
// callback lists have no lock, so they must be touched from the main thread alone; the reports
// keep to this by reading the lists inside the posted task.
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

// The platform to send to, or nullptr (logged) while not connected.
PlayServises::Platform* connectedPlatform() {
  // Both checks are needed: a platform can be installed before it has reported a connection, and
  // playConnected() sets the flag even when none is installed.
  if (!PlayServises::isConnected() || !state().platform) {
    progress_engine::log("[PlayService] Not connected");
    return nullptr;
  }
  return state().platform.get();
}

using nlohmann::ordered_json;
using ulm::JniUtils;
constexpr const char* kClass = PlayServises::BridgePlatform::kClassName;

}  // namespace

// The previous platform is destroyed here. The new one is not connected and the flag keeps its
// value, so init() still has to follow.
void PlayServises::setPlatform(std::unique_ptr<Platform> platform) { state().platform = std::move(platform); }

void PlayServises::init() {
  // Fills only an empty slot, so a platform set earlier survives. Calling init() again reuses the
  // same object and calls its connect() once more.
  if (!state().platform) state().platform = std::make_unique<BridgePlatform>();
  state().platform->connect();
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
  // Set before the task is posted, so that a callback which calls fetchGame() at once gets past
  // the connection check.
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
  // The text is captured by value because the task may run after the caller's string is gone; the
  // entry point passes a temporary.
  progress_engine::performInMainThread([text] {
    auto callbacks = state().onFetched;
    for (auto& cb : callbacks)
      if (cb) cb(text);
  });
}

// Tasks already posted read the lists only when they run, so after a reset they find no callbacks
// to call.
void PlayServises::reset() {
  state().connected = false;
  state().platform.reset();
  state().onConnected.clear();
  state().onFetched.clear();
}

void PlayServises::leaderboardRecord(const std::string& id, int score) {
  if (auto* p = connectedPlatform()) p->leaderboardRecord(id, score);
}

void PlayServises::leaderboardOpen(const std::string& id) {
  if (auto* p = connectedPlatform()) p->leaderboardOpen(id);
}

void PlayServises::Achievements::unlock(const std::string& id) {
  if (auto* p = connectedPlatform()) p->achievementUnlock(id);
}

void PlayServises::Achievements::increment(const std::string& id, int steps) {
  if (auto* p = connectedPlatform()) p->achievementIncrement(id, steps);
}

void PlayServises::Achievements::open() {
  if (auto* p = connectedPlatform()) p->achievementsOpen();
}

void PlayServises::BridgePlatform::connect() { JniUtils::callStatic(kClass, "connect"); }
void PlayServises::BridgePlatform::saveGame(const std::string& text) {
  JniUtils::callStatic(kClass, "saveGame", ordered_json::array({text}));
}
void PlayServises::BridgePlatform::fetchGame() { JniUtils::callStatic(kClass, "fetchGame"); }
// Arguments travel as a JSON array in the order of the Java method's parameters: id "top" with
// score 5 becomes ["top",5], the score staying a number.
void PlayServises::BridgePlatform::leaderboardRecord(const std::string& id, int score) {
  JniUtils::callStatic(kClass, "leaderboardRecord", ordered_json::array({id, score}));
}
void PlayServises::BridgePlatform::leaderboardOpen(const std::string& id) {
  JniUtils::callStatic(kClass, "leaderboardOpen", ordered_json::array({id}));
}
void PlayServises::BridgePlatform::achievementUnlock(const std::string& id) {
  JniUtils::callStatic(kClass, "achievementUnlock", ordered_json::array({id}));
}
void PlayServises::BridgePlatform::achievementIncrement(const std::string& id, int steps) {
  JniUtils::callStatic(kClass, "achievementIncrement", ordered_json::array({id, steps}));
}
void PlayServises::BridgePlatform::achievementsOpen() { JniUtils::callStatic(kClass, "achievementsOpen"); }
