#pragma once
// A clean headless engine for one fuzz input: the null back end, one running scene, the
// game's factory types, no macros, and files confined to one folder of fuzz data.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/GameApp.h"
#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/PvrCcz.h"
#include "engine/Scene.h"
#include "framework/NodeExt.h"
#include "framework/xmlLoader.h"
#include "fuzz/entries/FuzzCommon.h"

#ifndef KELVARO_SOURCE_DIR
#error "fuzz entries need KELVARO_SOURCE_DIR (set by CMake for fuzz targets and tests)"
#endif

namespace fuzzentry {

// Data a fuzz input may refer to by name (templates, pictures): fuzz/data/<name>/.
inline std::string fuzzDataFolder(const char* name) {
  return std::string(KELVARO_SOURCE_DIR) + "/fuzz/data/" + name + "/";
}

class Headless {
 public:
  explicit Headless(const std::string& dataFolder) {
    static bool booked = [] {
      registration();
      setDesignResolutionForValues(Size(1136, 640));
      for (int i = 0; i < 4; ++i) engine::setTextureKeyPart(i, kFuzzTextureKey[i]);
      return true;
    }();
    (void)booked;
    director()->reset();
    auto* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(dataFolder);
    files->setSearchPaths({});
    files->purgeCachedEntries();
    xmlLoader::macros::clear();
    log_once_reset();
    scene_ = engine::Scene::create();
    director()->runWithScene(scene_);
    frames(1);
  }
  // Everything the input built goes, so that a leak shows as a leak of this input.
  ~Headless() {
    director()->reset();
    xmlLoader::clearAnimationCache();
    xmlLoader::macros::clear();
  }
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  static engine::Director* director() { return engine::Director::getInstance(); }
  engine::Scene* scene() const { return scene_; }
  void frames(int n, float dt = 1.0f / 30) {
    for (int i = 0; i < n; ++i) director()->mainLoop(dt);
  }

 private:
  engine::Scene* scene_ = nullptr;
};

// A value that would lead a file look-up out of the fuzz data folder: an absolute path or a
// parent step, anywhere in the text (frame lists and folders are inside action texts).
inline bool leavesDataFolder(const std::string& value) {
  const std::string v = xmlLoader::macros::parse(value);
  if (v.find("..") != std::string::npos && v.find('/') != std::string::npos) return true;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '/') continue;
    if (i == 0) return true;
    const char before = v[i - 1];
    if (before == ':' || before == ',' || before == '[' || before == '"' || before == '=') return true;
  }
  return false;
}

// Drops every attribute whose value would leave the data folder (templates, pictures, fonts,
// layout paths of events). Iterative: fuzzed documents nest deeply.
inline void confineToDataFolder(pugi::xml_node root) {
  std::vector<pugi::xml_node> stack{root};
  while (!stack.empty()) {
    pugi::xml_node n = stack.back();
    stack.pop_back();
    for (pugi::xml_attribute a = n.first_attribute(); a;) {
      pugi::xml_attribute next = a.next_attribute();
      if (leavesDataFolder(a.value())) n.remove_attribute(a);
      a = next;
    }
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) stack.push_back(c);
  }
}

// Runs every named event list of every extended node of a tree (the lists are copied first:
// events add and remove nodes).
inline void runAllEvents(engine::Node* root) {
  std::vector<IntrusivePtr<engine::Node>> nodes;
  std::vector<engine::Node*> stack{root};
  while (!stack.empty() && nodes.size() < 256) {
    engine::Node* n = stack.back();
    stack.pop_back();
    nodes.emplace_back(n);
    for (engine::Node* c : n->getChildren()) stack.push_back(c);
  }
  for (auto& n : nodes) {
    auto* ext = dynamic_cast<NodeExt*>(n.ptr());
    if (!ext) continue;
    std::vector<std::string> names;
    for (auto& [name, list] : ext->events()) names.push_back(name);
    for (auto& name : names) ext->runEvent(name);
  }
}

}  // namespace fuzzentry
