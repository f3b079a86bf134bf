#pragma once
// The scene between the map and a level: a hero card and a progress bar while the sprite
// sheets of the level's units, the game's own sheets and the selected heroes' sheets load.
// When loading ends it runs the game scene; when the level is left it returns to the map.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Scene.h"
#include "framework/LayerLoader.h"
#include "framework/NodeExt.h"

class LoadLevelScene : public engine::Scene, public NodeExt {
 public:
  static constexpr const char* kLayout = "ini/gamescene/loading.xml";
  static constexpr int kLoaderTag = 291;
  // Builds the game scene of a level (index, mode); set by the game scene at start-up.
  using GameSceneBuilder = std::function<IntrusivePtr<engine::Scene>(int index, int mode)>;
  static void setGameSceneBuilder(GameSceneBuilder builder);

  static IntrusivePtr<LoadLevelScene> create(int index, int mode);
  static LoadLevelScene* getInstance();
  LoadLevelScene() = default;
  ~LoadLevelScene() override;
  bool init(int index, int mode);
  void onEnter() override;
  void onExit() override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;

  void checkContent();
  // Adds the name of every unit the waves of that mode bring.
  static void parceLevel(std::set<std::string>& units, int mode, int index);
  void createLoading();
  // The (atlas, picture) pairs of a name; each atlas is reserved to be unloaded after the level.
  std::vector<std::pair<std::string, std::string>> loadInGameResources(const std::string& name);
  void onLoadingFinished();

  int levelIndex() const { return index_; }
  int gameMode() const { return mode_; }
  const std::set<std::string>& units() const { return units_; }
  const std::map<std::string, std::vector<std::pair<std::string, std::string>>>& resources() const {
    return resources_;
  }
  LayerLoader* loader() const { return loader_.ptr(); }
  engine::Node* shownHero() const { return shownHero_; }

 private:
  int index_ = 0;
  int mode_ = 1;
  std::set<std::string> units_;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> resources_;
  IntrusivePtr<LayerLoader> loader_;
  engine::Node* shownHero_ = nullptr;
  bool gameRunning_ = false;
};
