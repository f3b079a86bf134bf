#pragma once
// A clean engine with one running scene and the framework fixtures as the data folder.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "framework/xmlLoader.h"

struct FrameworkTest : ::testing::Test {
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = nullptr;

  void SetUp() override {
    director->reset();
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(KELVARO_FIXTURES "/framework/");
    engine::FileUtils::getInstance()->setSearchPaths({});
    xmlLoader::macros::clear();
    scene = engine::Scene::create();
    director->runWithScene(scene);
    frames(1);
  }
  void TearDown() override {
    xmlLoader::macros::clear();
    director->reset();
  }
  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) director->mainLoop(dt);
  }
  // Parses a layout given as text and builds its root.
  IntrusivePtr<engine::Node> build(const std::string& xml) {
    doc_.load_string(xml.c_str());
    return xmlLoader::load_node(doc_.first_child());
  }
  pugi::xml_document doc_;
};
