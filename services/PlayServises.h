#pragma once
// The platform's games service as the game sees it: a connection flag, callbacks for the
// connection and for a fetched saved game, the cloud save and the leaderboards. The calls end
// in a platform object: init() installs the one over the platform bridge unless another was
// set. Until the platform reports a connection every call takes the not-connected path (on
// the desktop nothing ever connects).
//
// The platform reports on its own threads. Its reports (connected, connection failed, saved
// game fetched) are posted to the engine's main thread before any callback runs, so the
// callbacks may touch game state. The platform's entry points are in PlatformEntryPoints.h.
#include <functional>
#include <memory>
#include <string>

class PlayServises {
 public:
  // What the game calls on the platform side.
  class Platform {
   public:
    virtual ~Platform() = default;
    virtual void connect() = 0;
    virtual void saveGame(const std::string& text) = 0;
    virtual void fetchGame() = 0;
    virtual void leaderboardRecord(const std::string& id, int score) { (void)id, (void)score; }
    virtual void leaderboardOpen(const std::string& id) { (void)id; }
    virtual void achievementUnlock(const std::string& id) { (void)id; }
    virtual void achievementIncrement(const std::string& id, int steps) { (void)id, (void)steps; }
    virtual void achievementsOpen() {}
  };
  // The platform class of the device, reached over the platform transport.
  class BridgePlatform : public Platform {
   public:
    static constexpr const char* kClassName = "com/google/example/games/basegameutils/PlayServises";
    void connect() override;
    void saveGame(const std::string& text) override;
    void fetchGame() override;
    void leaderboardRecord(const std::string& id, int score) override;
    void leaderboardOpen(const std::string& id) override;
    void achievementUnlock(const std::string& id) override;
    void achievementIncrement(const std::string& id, int steps) override;
    void achievementsOpen() override;
  };
  static void setPlatform(std::unique_ptr<Platform> platform);

  // Starts the connection (over the platform bridge unless another platform was set).
  static void init();
  static bool isConnected();
  static void addCallbackOnConnected(std::function<void()> callback);
  static void addCallbackOnFetchedSaveGame(std::function<void(const std::string&)> callback);

  struct iCloud {
    static void saveGame(const std::string& text);
    static void fetchGame();
  };

  // Leaderboard calls of the games service; not sent while not connected.
  static void leaderboardRecord(const std::string& id, int score);
  static void leaderboardOpen(const std::string& id);

  // Present for the platform's achievements; the game keeps its achievements locally.
  struct Achievements {
    static void unlock(const std::string& id);
    static void increment(const std::string& id, int steps);
    static void open();
  };

  // Reports from the platform, safe to call from any thread.
  static void playConnected();
  static void playConnectFailed();
  static void savedGameFetchGameSucceeded(const std::string& text);

  // Drops the callbacks, the platform and the flag (tests).
  static void reset();
};
