#pragma once
// The platform's games service as the game sees it: a connection flag, callbacks for the
// connection and for a fetched saved game, and the cloud save. The calls end in a platform
// object (the Java side on the device); without one nothing ever connects and every cloud
// call takes the not-connected path.
//
// The platform reports on its own threads. Its reports (connected, connection failed, saved
// game fetched) are posted to the engine's main thread before any callback runs, so the
// callbacks may touch game state.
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
  };
  static void setPlatform(std::unique_ptr<Platform> platform);

  static void init();  // starts the connection
  static bool isConnected();
  static void addCallbackOnConnected(std::function<void()> callback);
  static void addCallbackOnFetchedSaveGame(std::function<void(const std::string&)> callback);

  struct iCloud {
    static void saveGame(const std::string& text);
    static void fetchGame();
  };

  // Reports from the platform, safe to call from any thread.
  static void playConnected();
  static void playConnectFailed();
  static void savedGameFetchGameSucceeded(const std::string& text);

  // Drops the callbacks, the platform and the flag (tests).
  static void reset();
};
