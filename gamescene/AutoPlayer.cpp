#include "gamescene/AutoPlayer.h"

#include <algorithm>
#include <climits>
#include <list>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "framework/LayerExt.h"
#include "framework/SmartScene.h"
#include "gamescene/GameGS.h"
#include "gamescene/TowerMenus.h"
#include "gamescene/WaveIcon.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/MapLayer.h"
#include "units/mlTowersInfo.h"

namespace {
constexpr const char* kTimer = "autoplayer";
constexpr float kStep = 1.f;
// A wave is called once its icon has counted this share of its countdown.
constexpr float kCallShare = 1.f / 2.5f;

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }
int gears() { return ScoreCounter::shared().getMoney(currency::kGears); }
}  // namespace

void AutoPlayer::start(bool keepLives) {
  keepLives_ = keepLives;
  steps_ = 0;
  running_ = true;
  scheduler()->schedule([this](float) { step(); }, this, kStep, false, kTimer);
  engine::log("AutoPlayer: started%s", keepLives ? " (lives kept)" : "");
}

void AutoPlayer::stop() {
  if (!running_) return;
  running_ = false;
  scheduler()->unschedule(kTimer, this);
  engine::log("AutoPlayer: stopped");
}

void AutoPlayer::step() {
  if (!running_) return;
  auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene());
  if (!scene) return;  // the loading scene, or a scene change in progress
  if (auto* game = dynamic_cast<GameGS*>(scene->getMainLayer())) {
    playLevel(game);
    return;
  }
  if (dynamic_cast<MapLayer*>(scene->getMainLayer())) startCurrentLevel();
}

void AutoPlayer::playLevel(GameGS* gs) {
  ++steps_;
  GameBoard& board = gs->getGameBoard();
  SmartScene* scene = gs->getSmartScene();
  engine::Layer* top = scene ? scene->getTopLayer() : nullptr;
  if (top && top != gs) {
    // A window over the level: the result window once it is over (closing it leads back to
    // the map, or the hero test drive offers itself and is declined), any other before.
    if (auto* window = dynamic_cast<LayerExt*>(top))
      if (MenuCallback close = window->get_callback_by_description("close")) close(nullptr);
    return;
  }
  if (board.isGameFinished()) return;  // the result window opens a second after the end
  if (keepLives_ && ScoreCounter::shared().getMoney(currency::kLives) < kKeptLives)
    ScoreCounter::shared().setMoney(currency::kLives, kKeptLives, false);
  // Copied: pressing an icon removes every icon.
  std::vector<IntrusivePtr<WaveIcon>> icons = gs->getWaveIcons();
  for (auto& icon : icons)
    if (icon->isVisible() && !icon->isPressed() && icon->getElapsed() > icon->getDuration() * kCallShare) {
      icon->press();
      break;
    }
  spendGears(gs);
}

bool AutoPlayer::spendGears(GameGS* gs) {
  GameBoard& board = gs->getGameBoard();
  mlTowersInfo& towers = mlTowersInfo::shared();
  const int money = gears();

  // The cheapest upgrade the gears cover.
  IntrusivePtr<Unit> cheapest;
  int cheapestPrice = INT_MAX;
  for (const IntrusivePtr<Unit>& u : board.getUnits()) {
    if (u->getType() != UnitType::tower) continue;
    const unsigned level = u->getLevel();
    if (level >= u->getMaxLevel() || level >= u->getMaxLevelForLevel()) continue;
    const int price = static_cast<int>(towers.getCost(u->getName(), level + 1));
    if (price <= money && price < cheapestPrice) {
      cheapest = u;
      cheapestPrice = price;
    }
  }

  // The kinds the player could build here, taken in turn.
  std::list<std::string> names;
  towers.fetch_playable_tower_names(names);
  std::vector<std::string> buildable;
  MenuCreateTower* menu = gs->getMenuCreateTower();
  for (const std::string& name : names)
    if (!menu || !menu->isTowerBlocked(name)) buildable.push_back(name);
  IntrusivePtr<TowerPlace> freePlace, buriedPlace;
  for (const IntrusivePtr<TowerPlace>& place : board.getTowerPlaces()) {
    if (place->getActive() && !freePlace) freePlace = place;
    if (!place->getActive() && !buriedPlace) buriedPlace = place;
  }
  if (freePlace && !buildable.empty()) {
    // A free place first, while a tower is affordable: more towers before stronger ones.
    for (std::size_t i = 0; i < buildable.size(); ++i) {
      const std::string& name = buildable[(steps_ + i) % buildable.size()];
      if (static_cast<int>(towers.getCost(name, 1)) > money) continue;
      gs->resetSelectedPlace();
      board.setSelectedTowerPlaces(freePlace);
      if (board.createTower(name)) return true;
    }
  }
  if (cheapest) return static_cast<bool>(board.upgradeTower(cheapest));
  if (buriedPlace && !freePlace && towers.getDigCost() <= money) {
    board.activateTowerPlace(buriedPlace);
    return true;
  }
  return false;
}

void AutoPlayer::startCurrentLevel() {
  auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene());
  auto* map = scene ? dynamic_cast<MapLayer*>(scene->getMainLayer()) : nullptr;
  if (!map || map->locationsCount() < 1) return;
  const int level = UserData::shared().level_getCountPassed();
  if (level >= map->locationsCount()) {
    engine::log("AutoPlayer: the campaign is complete");
    stop();
    return;
  }
  const int fuel = LevelParams::shared().getFuel(level, false);
  if (ScoreCounter::shared().getMoney(currency::kFuel) < fuel) {
    engine::log("AutoPlayer: no fuel for level %d", level + 1);
    stop();
    return;
  }
  steps_ = 0;
  engine::log("AutoPlayer: level %d", level + 1);
  map->runLevel(level, 1);
}
