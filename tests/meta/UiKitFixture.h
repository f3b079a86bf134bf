#pragma once
// Screens of the shipped data in a smart scene, with the keyed UI kit loaded; a data warning
// logged during the test fails it.
#include "../screens/ScreensFixture.h"

#include "engine/Log.h"
#include "engine/PvrCcz.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"

struct UiKitTest : ScreensTest {
  IntrusivePtr<SmartScene> scene;
  size_t warningsBefore = 0;
  void SetUp() override {
    ScreensTest::SetUp();
    uint32_t key[4];
    ASSERT_TRUE(textureKeyFromSetting(textureKeySetting(), key));
    for (int i = 0; i < 4; ++i) engine::setTextureKeyPart(i, key[i]);
    ImageManager::shared().load_plist("images/ui.plist", "ui");
    warningsBefore = log_once_messages().size();
  }
  void TearDown() override {
    for (size_t i = warningsBefore; i < log_once_messages().size(); ++i)
      ADD_FAILURE() << "data warning: " << log_once_messages()[i];
    scene.reset();
    ScreensTest::TearDown();
  }
};
