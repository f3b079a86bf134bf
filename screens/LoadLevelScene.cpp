/*
 * Prepares everything a level will show and then hands over to the level itself. init() reads the
 * layout, which fills the table of resources by name, then collects the names of the mode's creeps
 * and towers, and createLoading() turns these names into one list of files for the loader. When
 * the loader finishes, the scene pushes the game scene on top of itself and stays below it on the
 * director's stack. Its second onEnter() therefore means that the level is over: it then releases
 * the reserved sheets and pops back to the map.
 */
#include "screens/LoadLevelScene.h"

#include <algorithm>
#include <cstdlib>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "board/GameBoard.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "framework/ImageManager.h"
#include "framework/Text.h"
#include "framework/xmlLoader.h"
#include "progress/UserData.h"
#include "services/ServiceLocator.h"
#include "units/Unit.h"
#include "units/mlTowersInfo.h"

namespace {
LoadLevelScene* g_instance = nullptr;
LoadLevelScene::GameSceneBuilder& builder() {
  // A static inside the function exists from the first call on, so the builder can be set during
  // start-up whatever the order in which other globals are built.
  static LoadLevelScene::GameSceneBuilder b;
  return b;
}
}  // namespace

void LoadLevelScene::setGameSceneBuilder(GameSceneBuilder b) { builder() = std::move(b); }

IntrusivePtr<LoadLevelScene> LoadLevelScene::create(int index, int mode) {
  auto scene = make_intrusive<LoadLevelScene>();
  if (!scene->init(index, mode)) return {};
  return scene;
}

LoadLevelScene* LoadLevelScene::getInstance() { return g_instance; }

LoadLevelScene::~LoadLevelScene() {
  // A newer loading scene may already have registered itself, so the pointer is cleared just when
  // it still refers to this one.
  if (g_instance == this) g_instance = nullptr;
}

bool LoadLevelScene::init(int index, int mode) {
  if (!engine::Scene::init()) return false;
  index_ = index;
  mode_ = mode;
  g_instance = this;
  // The order matters: reading the layout fills resources_ through loadXmlEntity() and creates the
  // "content" nodes, and createLoading() needs both resources_ and the names gathered by the two
  // parce calls.
  NodeExt::load(kLayout);
  checkContent();
  parceLevel(units_, mode_, index_);
  parceTowers(towers_, mode_, index_);
  createLoading();
  return true;
}

bool LoadLevelScene::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name != "resources") return NodeExt::loadXmlEntity(name, element);
  // <group name="NAME"> holds <atlas path="PLIST" [texture="PICTURE"] [alias="ALIAS"]/> sheets
  // and <texture path="PICTURE"/> single pictures.
  for (auto group : element.children()) {
    if (group.type() != pugi::node_element) continue;
    const std::string key = group.attribute("name").as_string();
    if (key.empty()) continue;
    // Two groups with the same name share one list, so the second adds to the first instead of
    // replacing it.
    auto& list = resources_[key];
    for (auto entry : group.children()) {
      if (entry.type() != pugi::node_element) continue;
      const std::string path = xmlLoader::macros::parse(entry.attribute("path").as_string());
      if (path.empty()) continue;
      if (std::string(entry.name()) == "texture") {
        list.push_back({"", path, ""});
        continue;
      }
      std::string texture = xmlLoader::macros::parse(entry.attribute("texture").as_string());
      // A sheet without a "texture" attribute gets its picture's name from the sheet's own path.
      if (texture.empty()) texture = ImageManager::pictureForAtlas(path);
      list.push_back({path, texture, xmlLoader::macros::parse(entry.attribute("alias").as_string())});
    }
  }
  return true;
}

void LoadLevelScene::checkContent() {
  engine::Node* content = getChildByPath("content");
  if (!content) return;
  const auto& children = content->getChildren();
  if (children.empty()) return;
  for (auto* child : children) child->setVisible(false);
  // One of the cards is picked at random. The pointer does not own the node; it stays in the
  // "content" branch.
  shownHero_ = children[static_cast<size_t>(std::rand()) % children.size()];
  shownHero_->setVisible(true);
  // The card's figures come from the hero's unit file.
  const mlUnitInfo::Info& hero = mlUnitInfo::shared().info("hero/" + shownHero_->getName());
  const std::pair<const char*, float> stats[] = {
      {"stats/atk/value", hero.damage}, {"stats/arm/value", hero.armor}, {"stats/vlc/value", hero.velocity}, {"stats/hlt/value", hero.health}};
  // The figures are cut to whole numbers, so 12.7 is shown as 12. A card without one of these
  // labels just goes without that figure.
  for (const auto& [path, value] : stats)
    if (auto* text = dynamic_cast<Text*>(getNodeByPath(shownHero_, path))) text->setString(toStr(static_cast<int>(value)));
}

namespace {
const char* modeSection(int mode) { return mode == 2 ? "hard" : mode == 3 ? "survival" : "normal"; }

// The index goes into the file name unchanged: level 4 is read from "ini/maps/map4.xml".
void readLevel(pugi::xml_document& doc, int index) {
  xmlLoader::loadDocument(doc, "ini/maps/map" + toStr(index) + ".xml");
}

// The level's "exclude" list of that mode, read from the section the board reads it from.
std::vector<std::string> excludedOf(const pugi::xml_document& doc, int mode) {
  // A level without a section for the mode is read from its root element instead, so one "exclude"
  // list there can serve several modes.
  pugi::xml_node root = doc.document_element();
  pugi::xml_node params = root.child(modeSection(mode));
  std::vector<std::string> excluded;
  split(excluded, (params ? params : root).attribute("exclude").as_string(), ',');
  return excluded;
}
}  // namespace

void LoadLevelScene::parceLevel(std::set<std::string>& units, int mode, int index) {
  pugi::xml_document doc;
  readLevel(doc, index);
  const char* section = mode == 2 ? "waves_hard" : mode == 3 ? "waves_survival" : "waves";
  // If the file or the section is absent, pugixml returns an empty node and the loops add nothing.
  // The set keeps a creep that comes in several waves just once.
  pugi::xml_node waves = doc.document_element().child(section);
  for (auto wave : waves.children())
    for (auto unit : wave.children()) {
      const std::string name = unit.attribute("name").as_string();
      if (!name.empty()) units.insert(name);
    }
}

void LoadLevelScene::parceTowers(std::set<std::string>& towers, int mode, int index) {
  pugi::xml_document doc;
  readLevel(doc, index);
  const std::vector<std::string> excluded = excludedOf(doc, mode);
  std::vector<std::string> names;
  mlTowersInfo::shared().fetch(names);
  for (const std::string& name : names)
    if (std::find(excluded.begin(), excluded.end(), name) == excluded.end()) towers.insert(name);
}

std::vector<std::string> LoadLevelScene::levelHeroes(int mode, int index) {
  std::vector<std::string> heroes;
  // The level index counts from 0, so a "minLevelHero" of 3 allows heroes from index 3 on, which
  // is the fourth level.
  if (!strTo<bool>(Config::get("useHero")) || strTo<int>(Config::get("minLevelHero")) > index) return heroes;
  pugi::xml_document doc;
  readLevel(doc, index);
  const std::vector<std::string> excluded = excludedOf(doc, mode);
  // The word "hero" in the exclude list bars all heroes from the level, not a single one.
  if (std::find(excluded.begin(), excluded.end(), "hero") != excluded.end()) return heroes;
  const std::vector<unsigned> list = GameBoard::heroesOnLevel.empty() ? UserData::shared().hero_getSelected() : GameBoard::heroesOnLevel;
  // Selected heroes are stored from 0 while their names count from 1: hero 0 becomes "hero1".
  for (unsigned hero : list) heroes.push_back("hero" + toStr(hero + 1));
  return heroes;
}

std::vector<LoadLevelScene::Resource> LoadLevelScene::loadInGameResources(const std::string& name) {
  auto it = resources_.find(name);
  if (it == resources_.end()) return {};
  // The reservation made here is paid back in onEnter() after the level, by
  // unloadReservedPlists().
  for (const Resource& r : it->second)
    if (!r.plist.empty()) ImageManager::shared().addUnloadPlist(r.plist);
  return it->second;
}

void LoadLevelScene::createLoading() {
  // What the board will show: the creeps of the waves, the towers it offers, the game's own
  // pictures and the heroes it brings.
  std::vector<std::string> names(units_.begin(), units_.end());
  names.insert(names.end(), towers_.begin(), towers_.end());
  names.push_back("game");
  for (const std::string& hero : levelHeroes(mode_, index_)) names.push_back(hero);
  std::set<std::string> seen;
  std::vector<std::pair<std::string, std::string>> sheets;
  for (const auto& n : names)
    for (const Resource& r : loadInGameResources(n)) {
      const std::string& file = r.plist.empty() ? r.texture : r.plist;
      // The set is keyed by file, so a sheet listed under two names keeps the alias of the first.
      if (!seen.insert(file).second) continue;  // a picture shared by two names loads once
      if (r.plist.empty()) {
        preparedPictures_.push_back(r.texture);
      } else {
        preparedSheets_.push_back(r.plist);
        sheets.emplace_back(r.plist, r.alias);
      }
    }
  loader_ = LayerLoader::create(preparedPictures_, [this] { onLoadingFinished(); });
  if (!loader_) return;
  // The duration and the sheets are handed over before start(). The tag given with addChild() is
  // how onEnter() finds the loader again.
  loader_->setMinDuration(strTo<float>(getParamCollection().get("minloading_duration", "-1")));
  loader_->addPlists(sheets);
  addChild(loader_.ptr(), 999, kLoaderTag);
  loader_->start();
}

void LoadLevelScene::onEnter() {
  engine::Scene::onEnter();
  ServiceLocator::getAds()->showBannerAd();
  // False on the first entry, when the loading is still ahead; onLoadingFinished() sets it before
  // it pushes the game scene.
  if (gameRunning_) {
    // Back from the level: leave for the map.
    gameRunning_ = false;
    if (auto n = getChildByTag(kLoaderTag)) n->removeFromParent();
    loader_.reset();
    runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(2.0f), engine::CallFunc::create([] {
      // The level is gone by now: its sheets and the pictures nothing shows any more go too.
      ImageManager::shared().unloadReservedPlists();
      engine::Director::getInstance()->popScene();
    })));
  }
}

void LoadLevelScene::onExit() {
  ServiceLocator::getAds()->hideBannerAd();
  engine::Scene::onExit();
}

void LoadLevelScene::onLoadingFinished() {
  // Without a builder, or when it returns no scene, the player goes back to the map instead of
  // being left on a finished progress bar.
  if (builder()) {
    if (auto game = builder()(index_, mode_)) {
      gameRunning_ = true;
      engine::Director::getInstance()->pushScene(game.ptr());
      return;
    }
  }
  log_once("LoadLevelScene: no game scene for level %d (mode %d); back to the map", index_, mode_);
  engine::Director::getInstance()->popScene();
}
