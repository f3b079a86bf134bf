#pragma once
// The shipped data folder brought up the way the start-up does it (search paths, configuration,
// macros, sound switches backed by the saved data), with the saved data in a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Config.h"
#include "app/GameApp.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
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
    saveDir = std::filesystem::temp_directory_path() /
              ("kelvaro_screens_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
  // What a fresh start reads back from the saved-data file (the store is opened anew).
  std::string afterRestart(const std::string& key) {
    UD::open(saveDir.string());
    return UserData::shared().get_string(key);
  }
};
