#pragma once
// The scene between the map and a level: a hero card and a progress bar while the pictures
// and sprite sheets of the level's units and towers, the game's own and the heroes' load.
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
  // One in-game resource of a name in the layout's "resources": a sprite sheet (plist, its
  // texture, the alias its frames are known by) or, with an empty plist, a single picture.
  struct Resource {
    std::string plist;
    std::string texture;
    std::string alias;
  };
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
  // Adds the towers the board will offer on that level: the catalogue's towers less the ones
  // the mode's parameter section excludes.
  static void parceTowers(std::set<std::string>& towers, int mode, int index);
  // The heroes the board will bring: the test drive's when set, otherwise the selected ones,
  // as the level and the configuration allow them ("hero1", "hero2", ...).
  static std::vector<std::string> levelHeroes(int mode, int index);
  void createLoading();
  // The resources of a name; each sheet is reserved to be unloaded after the level.
  std::vector<Resource> loadInGameResources(const std::string& name);
  void onLoadingFinished();

  int levelIndex() const { return index_; }
  int gameMode() const { return mode_; }
  const std::set<std::string>& units() const { return units_; }
  const std::set<std::string>& towers() const { return towers_; }
  const std::map<std::string, std::vector<Resource>>& resources() const { return resources_; }
  // Everything handed to the loader, in order: picture files and sheet files.
  const std::vector<std::string>& preparedPictures() const { return preparedPictures_; }
  const std::vector<std::string>& preparedSheets() const { return preparedSheets_; }
  LayerLoader* loader() const { return loader_.ptr(); }
  engine::Node* shownHero() const { return shownHero_; }

 private:
  int index_ = 0;
  int mode_ = 1;
  std::set<std::string> units_;
  std::set<std::string> towers_;
  std::map<std::string, std::vector<Resource>> resources_;
  std::vector<std::string> preparedPictures_;
  std::vector<std::string> preparedSheets_;
  IntrusivePtr<LayerLoader> loader_;
  engine::Node* shownHero_ = nullptr;
  bool gameRunning_ = false;
};
