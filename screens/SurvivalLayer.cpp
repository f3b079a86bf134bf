/*
 * Builds the list of survival levels from an XML file and starts the chosen one. init() reads the
 * levels, then loads one column layout per level with that level's values set as macros, and binds
 * its play button to play(). play() checks first that the level is known, then the gold, then the
 * fuel, and only then pushes the loading scene. levels_ and columns_ run in parallel, so the same
 * index means the same level in both.
 */
#include "screens/SurvivalLayer.h"

#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/LayoutSheets.h"
#include "screens/LoadLevelScene.h"
#include "screens/MapLayer.h"
#include "services/Leaderboard.h"
#include "services/ServiceLocator.h"

namespace {
constexpr int kSurvivalMode = 3;
}

IntrusivePtr<SurvivalLayer> SurvivalLayer::create() {
  auto layer = make_intrusive<SurvivalLayer>();
  if (!layer->init()) return {};
  return layer;
}

bool SurvivalLayer::init() {
  if (!LayerExt::init()) return false;
  auto* files = engine::FileUtils::getInstance();
  if (!files->isFileExist(kLevels) || !files->isFileExist(kBaseLayout)) return false;
  setName("survival");
  NodeExt::load(kBaseLayout);
  setDisapparanceOnBackButton();

  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, kLevels);
  pugi::xml_node list = doc.document_element().child("levels");
  // Accepts "levels" either below the root element or as the root itself.
  if (!list) list = doc.child("levels");
  for (auto e : list.children()) {
    if (e.type() != pugi::node_element) continue;
    levels_.push_back({e.attribute("number").as_int(0), e.attribute("lives").as_int(0), e.attribute("price").as_int(0)});
  }

  const ParamCollection& params = getParamCollection();
  engine::Node* holder = getChildByPath(params.get("pathto_columns", "columns"));
  if (!holder) holder = this;
  const Point start = strToPoint(params.get("column_start", "0x0"));
  const Point step = strToPoint(params.get("column_step", "260x0"));
  const std::string playPath = params.get("pathto_play", "menu/play");
  int i = 0;
  for (const Level& level : levels_) {
    const std::pair<const char*, std::string> macros[] = {
        {"lives_count", toStr(level.lives)},
        {"level_count", toStr(level.number)},
        {"level_count_plus_one", toStr(level.number + 1)},
        {"level_price", toStr(level.price)},
        {"level_type", "play"},
        {"level_locked", "no"},
        {"level_score", toStr(Leaderboard::shared().getScoreLevel(level.number))},
    };
    // The column layout picks these up while it loads, so they are set anew for each level and
    // erased before the next one.
    for (const auto& [name, value] : macros) xmlLoader::macros::set(name, value);
    xmlLoader::bookDirectory(this);
    auto node = xmlLoader::load_node(kColumnLayout);
    xmlLoader::unbookDirectory(this);
    for (const auto& [name, value] : macros) xmlLoader::macros::erase(name);
    // Pushed even when the column failed to load, so that columns_ keeps the same indexes as
    // levels_; column() then returns null for that level.
    columns_.push_back(node.ptr());
    if (!node) continue;
    node->setName("level" + toStr(level.number));
    // i counts only the columns that loaded, so a failed one leaves no gap. With start 0x0 and
    // step 260x0 the third column stands at 520, 0.
    node->setPosition(Point(start.x + step.x * static_cast<float>(i), start.y + step.y * static_cast<float>(i)));
    ++i;
    const int number = level.number;
    if (auto* button = dynamic_cast<mlMenuItem*>(getNodeByPath(node.ptr(), playPath)))
      button->setCallback([this, number](engine::Ref*) { play(number); });
    holder->addChild(node.ptr());
  }
  ServiceLocator::getAnalytics()->trackScreen("SurvivalLayer");
  return true;
}

engine::Node* SurvivalLayer::column(int number) const {
  for (size_t i = 0; i < levels_.size() && i < columns_.size(); ++i)
    if (levels_[i].number == number) return columns_[i];
  return nullptr;
}

int SurvivalLayer::getPrice(int number) const {
  for (const Level& level : levels_)
    if (level.number == number) return level.price;
  return -1;
}

bool SurvivalLayer::payForPlay(int number) {
  // Looked up before the layer is removed, since the list belongs to it.
  const int price = getPrice(number);
  // Removed at once: the shop or the level follows straight away.
  IntrusivePtr<SurvivalLayer> keep(this);
  removeFromParent();
  // The gold is compared but not taken: with a price of 500 and a balance of 500 this returns true
  // and the balance stays 500.
  if (price >= 0 && ScoreCounter::shared().getMoney(currency::kGold) >= price) return true;
  if (MapLayer* map = MapLayer::running()) map->openShopFromLaboratory();
  return false;
}

// An unknown number is dropped before payForPlay(), so the list stays open. For a known one the
// list is closed whatever the later checks decide.
void SurvivalLayer::play(int number) {
  if (getPrice(number) < 0 || !payForPlay(number)) return;
  // The start takes the level's fuel: without it the fuel would go below zero.
  if (ScoreCounter::shared().getMoney(currency::kFuel) < LevelParams::shared().getFuel(number, false)) {
    if (MapLayer* map = MapLayer::running())
      if (!dispatchTutorialEvent("map_haventfuel")) map->cb_shop(nullptr, 1, 2);
    return;
  }
  UserData::shared().save();
  if (auto scene = LoadLevelScene::create(number, kSurvivalMode)) engine::Director::getInstance()->pushScene(scene.ptr());
}
