#pragma once
// A clean engine with one running scene for every test.
#include <gtest/gtest.h>

#include "engine/Engine.h"

struct EngineTest : ::testing::Test {
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = nullptr;
  void SetUp() override {
    director->reset();
    scene = engine::Scene::create();
    director->runWithScene(scene);
  }
  void TearDown() override { director->reset(); }
  // Runs frames of dt seconds through the whole frame loop.
  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) director->mainLoop(dt);
  }
  engine::Node* addNode(engine::Node* parent = nullptr) {
    auto* n = engine::Node::create();
    (parent ? parent : scene)->addChild(n);
    return n;
  }
};
