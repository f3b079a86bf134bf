#include "screens/LoadLevelScene.h"

#include <cstdlib>

#include "app/ValueConvert.h"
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

namespace {
LoadLevelScene* g_instance = nullptr;
LoadLevelScene::GameSceneBuilder& builder() {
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
  if (g_instance == this) g_instance = nullptr;
}

bool LoadLevelScene::init(int index, int mode) {
  if (!engine::Scene::init()) return false;
  index_ = index;
  mode_ = mode;
  g_instance = this;
  NodeExt::load(kLayout);
  checkContent();
  parceLevel(units_, mode_, index_);
  createLoading();
  return true;
}

bool LoadLevelScene::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name != "resources") return NodeExt::loadXmlEntity(name, element);
  for (auto group : element.children()) {
    const std::string key = group.attribute("name").as_string();
    if (key.empty()) continue;
    auto& list = resources_[key];
    for (auto sheet : group.children()) {
      const std::string plist = xmlLoader::macros::parse(sheet.attribute("path").as_string());
      if (plist.empty()) continue;
      std::string texture = xmlLoader::macros::parse(sheet.attribute("texture").as_string());
      if (texture.empty()) texture = ImageManager::pictureForAtlas(plist);
      list.emplace_back(plist, texture);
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
  shownHero_ = children[static_cast<size_t>(std::rand()) % children.size()];
  shownHero_->setVisible(true);
  // The card's figures come from the hero's unit file.
  const mlUnitInfo::Info& hero = mlUnitInfo::shared().info("hero/" + shownHero_->getName());
  const std::pair<const char*, float> stats[] = {
      {"stats/atk/value", hero.damage}, {"stats/arm/value", hero.armor}, {"stats/vlc/value", hero.velocity}, {"stats/hlt/value", hero.health}};
  for (const auto& [path, value] : stats)
    if (auto* text = dynamic_cast<Text*>(getNodeByPath(shownHero_, path))) text->setString(toStr(static_cast<int>(value)));
}

void LoadLevelScene::parceLevel(std::set<std::string>& units, int mode, int index) {
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, "ini/maps/map" + toStr(index) + ".xml");
  const char* section = mode == 2 ? "waves_hard" : mode == 3 ? "waves_survival" : "waves";
  pugi::xml_node waves = doc.document_element().child(section);
  for (auto wave : waves.children())
    for (auto unit : wave.children()) {
      const std::string name = unit.attribute("name").as_string();
      if (!name.empty()) units.insert(name);
    }
}

std::vector<std::pair<std::string, std::string>> LoadLevelScene::loadInGameResources(const std::string& name) {
  std::vector<std::pair<std::string, std::string>> atlases;
  auto it = resources_.find(name);
  if (it == resources_.end()) return atlases;
  for (const auto& [plist, texture] : it->second) {
    atlases.emplace_back(plist, "");
    ImageManager::shared().addUnloadPlist(plist);
  }
  return atlases;
}

void LoadLevelScene::createLoading() {
  loader_ = LayerLoader::create({}, [this] { onLoadingFinished(); });
  if (!loader_) return;
  loader_->setMinDuration(strTo<float>(getParamCollection().get("minloading_duration", "-1")));
  std::vector<std::string> names(units_.begin(), units_.end());
  names.push_back("game");
  for (unsigned hero : UserData::shared().hero_getSelected()) names.push_back("hero" + toStr(hero + 1));
  for (const auto& n : names) loader_->addPlists(loadInGameResources(n));
  addChild(loader_.ptr(), 999, kLoaderTag);
  loader_->start();
}

void LoadLevelScene::onEnter() {
  engine::Scene::onEnter();
  ServiceLocator::getAds()->showBannerAd();
  if (gameRunning_) {
    // Back from the level: leave for the map.
    gameRunning_ = false;
    if (auto n = getChildByTag(kLoaderTag)) n->removeFromParent();
    loader_.reset();
    runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(2.0f), engine::CallFunc::create([] {
      engine::Director::getInstance()->popScene();
    })));
  }
}

void LoadLevelScene::onExit() {
  ServiceLocator::getAds()->hideBannerAd();
  engine::Scene::onExit();
}

void LoadLevelScene::onLoadingFinished() {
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
