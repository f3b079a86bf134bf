/*
 * Offers the player a trial of one hero at a fixed high experience and runs it. didLaunched takes
 * a hero from the catalogue's queue and pushes the window, whose buttons lead to tryHero or close;
 * done_ lets only the first of these act. tryHero swaps in the hero through a driver, restarts the
 * level or recreates the heroes, then swaps the kept values back at once. The driver stays in the
 * game scene under a fixed name, by which the end-of-level hook finds it.
 */
#include "screens/HeroTestDrive.h"

#include <algorithm>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "board/GameBoard.h"
#include "board/WaveGenerator.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/xmlLoader.h"
#include "gamescene/GameGS.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/HeroProgress.h"
#include "services/ServiceLocator.h"
#include "units/Hero.h"

// ---- driver -------------------------------------------------------------------------------

IntrusivePtr<HeroTestDriver> HeroTestDriver::create(const std::string& name) {
  auto driver = make_intrusive<HeroTestDriver>();
  if (!driver->init(name)) return {};
  return driver;
}

// A name that gives no hero number is refused here, so setHero can cast the number to unsigned
// without a negative value wrapping round.
bool HeroTestDriver::init(const std::string& name) {
  if (!engine::Node::init() || heroNumberFromName(name) < 0) return false;
  hero_ = name;
  setName(kName);
  return true;
}

void HeroTestDriver::setHero() {
  GameBoard::heroesOnLevel = {static_cast<unsigned>(heroNumberFromName(hero_))};
  HeroExp& he = HeroExp::shared();
  // Read before setEXP overwrites it: restoreHero has no other copy to put back.
  exp_ = he.getEXP(hero_);
  const unsigned count = he.getMaxLevel();
  // With 20 thresholds the hero gets index 14, with 10 it gets index 9, the last one. Zero is
  // handled apart because count is unsigned and 0 - 1 would wrap to a huge number.
  const unsigned level = count == 0 ? 0 : std::min(kDriveLevel, count - 1);
  he.setEXP(hero_, he.getHeroLevelExtValue(level), false);
}

void HeroTestDriver::restoreHero() {
  GameBoard::heroesOnLevel.clear();
  HeroExp::shared().setEXP(hero_, exp_, false);
  UserData::shared().save();
}

void HeroTestDriver::onLevelFinished(bool) {
  // Leaving the parent may drop the last reference, while restoreHero still reads hero_ and exp_.
  IntrusivePtr<HeroTestDriver> keep(this);
  removeFromParent();
  restoreHero();
}

// ---- window -------------------------------------------------------------------------------

bool HeroTestDriveLayer::didLaunched() {
  GameGS* gs = GameGS::getInstance();
  if (!gs) return false;
  if (gs->getGameBoard().getCurrentLevelIndex() < strTo<int>(Config::get("minLevelHero"))) return false;
  HeroExp& he = HeroExp::shared();
  const std::string name = he.getHeroOnTestDrive();
  if (name.empty()) return false;
  auto layer = create(name, true);
  // Offered once per hero, whether or not the window could be built.
  UserData::shared().write<bool>("HeroTestDriveCountLaunched" + name, true);
  UserData::shared().save();
  he.popHeroOnTestDrive();
  auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene());
  if (!layer || !scene) return false;
  scene->pushLayer(layer.ptr(), true);
  return true;
}

void HeroTestDriveLayer::onLevelStatisticLayerDidShowed(bool victory) {
  GameGS* gs = GameGS::getInstance();
  if (!gs) return;
  if (auto* driver = dynamic_cast<HeroTestDriver*>(gs->getChildByName(HeroTestDriver::kName))) driver->onLevelFinished(victory);
}

IntrusivePtr<HeroTestDriveLayer> HeroTestDriveLayer::create(const std::string& name, bool restart) {
  auto layer = make_intrusive<HeroTestDriveLayer>();
  if (!layer->init(name, restart, true)) return {};
  return layer;
}

bool HeroTestDriveLayer::init(const std::string& name, bool restart, bool) {
  if (!LayerExt::init()) return false;
  if (heroNumberFromName(name) < 0 || !engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  hero_ = name;
  restart_ = restart;
  initBlockLayer("images/loading.pvr.ccz");
  xmlLoader::macros::set("heroname", name);
  // Hero numbers count from 0 but the layout sees them from 1, so hero 0 becomes "1". Both macros
  // exist only while the layout loads.
  xmlLoader::macros::set("heronumber", toStr(heroNumberFromName(name) + 1));
  NodeExt::load(kLayout);
  xmlLoader::macros::erase("heroname");
  xmlLoader::macros::erase("heronumber");
  // Has to follow the load, during which loadXmlEntity fills params_.
  applyParams();
  return true;
}

bool HeroTestDriveLayer::loadXmlEntity(const std::string& tag, const pugi::xml_node& node) {
  if (tag == "params") {
    for (pugi::xml_node hero = node.first_child(); hero; hero = hero.next_sibling()) {
      if (hero.type() != pugi::node_element) continue;
      ParamCollection& pc = params_[hero.name()];
      for (pugi::xml_attribute a = hero.first_attribute(); a; a = a.next_attribute())
        pc.set(a.name(), xmlLoader::macros::parse(a.value()), true);
      xmlLoader::load_paramcollection(pc, hero);
    }
    return true;
  }
  return LayerExt::loadXmlEntity(tag, node);
}

const ParamCollection& HeroTestDriveLayer::heroParams(const std::string& name) const {
  // Static, so the reference returned for a hero without parameters stays valid after the call.
  static const ParamCollection empty;
  auto it = params_.find(name);
  return it == params_.end() ? empty : it->second;
}

void HeroTestDriveLayer::applyParams() {
  const std::string text = heroParams(hero_).get("try_text", "");
  if (text.empty()) return;
  const std::string path = getParamCollection().get("pathto_button_text", "menu/try/button/text");
  if (auto* label = dynamic_cast<Text*>(getChildByPath(path))) label->setString(text);
}

MenuCallback HeroTestDriveLayer::get_callback_by_description(const std::string& d) {
  if (d == "try") return [this](engine::Ref*) { tryHero(); };
  if (d == "close") return [this](engine::Ref*) { close(false); };
  if (d == "close_track") return [this](engine::Ref*) { close(true); };
  return LayerExt::get_callback_by_description(d);
}

void HeroTestDriveLayer::restartLevel() {
  GameGS* gs = GameGS::getInstance();
  if (!gs) return;
  auto& score = ScoreCounter::shared();
  // Fuel is read before the restart and written back after it: with 5 units and a restart that
  // takes 1, the player still has 5.
  const int fuel = score.getMoney(currency::kFuel);
  gs->restartLevel();
  score.setMoney(currency::kFuel, fuel, true);
}

void HeroTestDriveLayer::tryHero() {
  if (done_) return;
  done_ = true;
  IntrusivePtr<HeroTestDriveLayer> keep(this);
  removeFromParent();
  auto driver = HeroTestDriver::create(hero_);
  if (!driver) return;
  // The trial hero and experience are in force only between setHero and restoreHero, so the
  // restart or createHeroes call has to sit between them.
  driver->setHero();
  if (restart_) {
    restartLevel();
  } else if (GameBoard* board = GameBoard::current()) {
    board->createHeroes();
  }
  driver->restoreHero();
  ServiceLocator::getAnalytics()->trackEvent("HeroTestDrive", "try", hero_, 0);
  GameGS* gs = GameGS::getInstance();
  if (!gs) return;
  gs->addChild(driver.ptr());
  const float rate = strTo<float>(heroParams(hero_).get("creeps_rate", "1"));
  // The factor scales the current rate: 0.5 on a rate of 2 gives 1. Zero or a negative value
  // leaves the rate alone.
  if (rate > 0) {
    WaveGenerator& waves = WaveGenerator::shared();
    waves.setUnitsRate(waves.getUnitsRate() * rate);
  }
}

void HeroTestDriveLayer::close(bool track) {
  if (done_) return;
  done_ = true;
  IntrusivePtr<HeroTestDriveLayer> keep(this);
  removeFromParent();
  if (track) ServiceLocator::getAnalytics()->trackEvent("HeroTestDrive", "close", hero_, 0);
  if (restart_) restartLevel();
}
