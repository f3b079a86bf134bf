#pragma once
// The shipped data folder brought up the way the start-up does it (search paths, configuration,
// macros, sound switches backed by the saved data), with the saved data in a fresh folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>
#include <string>

#include "app/Config.h"
#include "app/GameApp.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/PvrCcz.h"
#include "engine/Scene.h"
#include "framework/AudioEngine.h"
#include "framework/Language.h"
#include "framework/xmlLoader.h"
#include "progress/UserData.h"

struct ScreensTest : ::testing::Test {
  GameApp app;  // the application object (links, ending the game)
  engine::Director* director = engine::Director::getInstance();
  std::filesystem::path saveDir;

  void SetUp() override {
    director->reset();
    uint32_t key[4];
    ASSERT_TRUE(textureKeyFromSetting(textureKeySetting(), key));  // the packed pictures are keyed
    for (int i = 0; i < 4; ++i) engine::setTextureKeyPart(i, key[i]);
    // One folder per process: other builds of the same tests may run at the same time.
    saveDir = std::filesystem::temp_directory_path() /
              ("kelvaro_screens_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(saveDir);
    std::filesystem::create_directories(saveDir);
    auto* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(KELVARO_BINARY_DIR "/data");
    files->setSearchPaths({});
    UD::open(saveDir.string());
    xmlLoader::macros::clear();
    Language::shared().load();
    Language::shared().set("en");
    GameApp::configurePath();
    Config::shared().reload();
    GameApp::applyConfigurations();
    AudioEngine::callback_setSoundEnabled([](bool on) { UserData::shared().write<bool>("sound_enabled", on); });
    AudioEngine::callback_setMusicEnabled([](bool on) { UserData::shared().write<bool>("music_enabled", on); });
    AudioEngine::callback_isSoundEnabled([] { return UserData::shared().get<bool>("sound_enabled", true); });
    AudioEngine::callback_isMusicEnabled([] { return UserData::shared().get<bool>("music_enabled", true); });
    director->setOpenGLView(engine::GLView::createWithRect("test", Rect(0, 0, 1136, 640), 1.0f));
    setDesignResolution();
    GameApp::loadXmlValues();
    registration();
  }
  void TearDown() override {
    director->reset();
    xmlLoader::macros::clear();
    std::filesystem::remove_all(saveDir);
  }
  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) director->mainLoop(dt);
  }
  // Frames until done() holds; pictures decode on the loader thread, so this waits in real
  // time too (at most 20 s). Returns whether done() came true.
  template <class Done>
  bool framesUntil(Done done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Data warnings: log_once texts and the engine's complaints about missing pictures.
  static bool isDataWarning(const std::string& line) {
    for (const char* w : {"not found", "no texture", "not dispathed", "will not reading", "encrypted", "cannot"})
      if (line.find(w) != std::string::npos) return true;
    return false;
  }

  // What a fresh start reads back from the saved-data file (the store is opened anew).
  std::string afterRestart(const std::string& key) {
    UD::open(saveDir.string());
    return UserData::shared().get_string(key);
  }
};
