/*
 * Puts the real map on screen and lets tests drive it through its own buttons. SetUp prepares
 * textures and the warning checks, openMap runs the map scene and stores the map, and press and
 * window then work on that map, so they need openMap first. TearDown turns collected data warnings
 * into test failures and releases the scene before the base fixture cleans up.
 */
#pragma once
// The campaign map on the shipped data with the UI kit loaded; data warnings fail the test.
#include "../screens/ScreensFixture.h"

#include "engine/Log.h"
#include "engine/PvrCcz.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"
#include "progress/ScoreCounter.h"
#include "screens/LoadLevelScene.h"
#include "screens/MapLayer.h"

struct MapScreenTest : ScreensTest {
  IntrusivePtr<engine::Scene> scene;
  MapLayer* map = nullptr;
  size_t warningsBefore = 0;
  std::vector<std::string> warnings;

  void SetUp() override {
    ScreensTest::SetUp();
    uint32_t key[4];
    ASSERT_TRUE(textureKeyFromSetting(textureKeySetting(), key));
    // The key parts must be in place before the atlas below is loaded, as its texture may need
    // them.
    for (int i = 0; i < 4; ++i) engine::setTextureKeyPart(i, key[i]);
    ImageManager::shared().load_plist("images/ui.plist", "ui");
    warningsBefore = log_once_messages().size();
    // The sink holds this fixture's address, so TearDown has to remove it before the fixture is
    // gone.
    engine::setLogSink([this](const std::string& line) {
      if (isDataWarning(line)) warnings.push_back(line);
    });
    // The builder is static and outlasts a test, so it is cleared both here and in TearDown.
    LoadLevelScene::setGameSceneBuilder({});
  }
  void TearDown() override {
    engine::setLogSink({});
    for (const auto& line : warnings) ADD_FAILURE() << "data warning: " << line;
    for (size_t i = warningsBefore; i < log_once_messages().size(); ++i)
      ADD_FAILURE() << "data warning: " << log_once_messages()[i];
    LoadLevelScene::setGameSceneBuilder({});
    scene.reset();
    ScreensTest::TearDown();
  }
  void openMap() {
    scene = MapLayer::scene();
    ASSERT_TRUE(scene);
    director->runWithScene(scene.ptr());
    frames(2);
    map = dynamic_cast<MapLayer*>(smart()->getMainLayer());
    ASSERT_TRUE(map);
  }
  SmartScene* smart() const { return dynamic_cast<SmartScene*>(scene.ptr()); }
  // Presses a button of the map's layout by its path.
  void press(const std::string& path) {
    auto* button = dynamic_cast<mlMenuItem*>(map->getChildByPath(path));
    ASSERT_TRUE(button && button->getCallback()) << path;
    button->getCallback()(button);
    frames(2);
  }
  // The topmost window of type T (a tutorial may sit above it).
  template <class T>
  T* window() const {
    // Searches from the top down, so of two windows of one type the upper is returned; null if
    // there is none.
    const auto& stack = smart()->getLayerStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      if (auto* w = dynamic_cast<T*>(it->ptr())) return w;
    return nullptr;
  }
  static std::string textOf(engine::Node* n) {
    auto* t = dynamic_cast<Text*>(n);
    return t ? t->getString() : "<no text>";
  }
};
