/*
 * Shows the result of a finished level and handles what the player does next. init hands the
 * figures to the layout as macros, picks one of three layouts by result and schedules the end of a
 * hero test drive. From there restart checks the fuel and replays the level, while disappearance
 * leaves it; both remove the window and the currency bar first. After a defeat either path can be
 * taken over by a new hero test drive. leaving_ blocks a second choice until the layer enters
 * again.
 */
#include "gamescene/LevelStatisticLayer.h"

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "framework/xmlLoader.h"
#include "gamescene/GameGS.h"
#include "gamescene/GamePauseLayer.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "screens/HeroTestDrive.h"
#include "screens/LayoutSheets.h"
#include "screens/ScoreLayer.h"
#include "services/Leaderboard.h"
#include "services/ServiceLocator.h"

IntrusivePtr<LevelStatisticLayer> LevelStatisticLayer::create(Result result, int gold, int tickets, int fuel,
                                                              const FinishLevelParams& params) {
  auto layer = make_intrusive<LevelStatisticLayer>();
  if (!layer->init(result, gold, tickets, fuel, params)) return {};
  return layer;
}

bool LevelStatisticLayer::init(Result result, int gold, int tickets, int fuel, const FinishLevelParams& params) {
  if (!LayerExt::init()) return false;
  result_ = result;
  fuelCost_ = fuel;
  std::vector<std::string> names;
  // Records each name as it is set, so the loop after the load can erase exactly these global
  // macros and none leaks into another layout.
  auto set = [&](const std::string& name, const std::string& value) {
    xmlLoader::macros::set(name, value);
    names.push_back(name);
  };
  set("awardgold", std::to_string(gold));
  set("awardtickets", std::to_string(tickets));
  set("costfuel", std::to_string(fuel));
  set("waves_count", std::to_string(params.wavesFinished));
  set("zombies_count", std::to_string(params.creepsKilled));
  set("score_count", std::to_string(params.scores));
  const int maxStars = LevelParams::shared().getMaxStars(0, false);
  // At least three stars are defined, so the layout finds its macros even when the maximum is
  // lower. With 2 stars out of 3, star1 and star2 are visible and star3 is not.
  for (int k = 1; k <= std::max(maxStars, 3); ++k) set("star" + std::to_string(k) + "_visible", toStr<bool>(k - 1 < params.stars));
  const char* file = result == Result::victory ? "ini/gamescene/victory2.xml"
                     : result == Result::neutral ? "ini/gamescene/neutral2.xml"
                                                 : "ini/gamescene/defeat2.xml";
  bookScreenProperties();
  NodeExt::load(file);
  for (auto& n : names) xmlLoader::macros::erase(n);
  runEvent("appearance");
  // A hero test drive running in this level ends once the window is up.
  const bool victory = result == Result::victory;
  // The lambda copies the flag and does not capture the layer, so it depends on nothing the window
  // owns.
  runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([victory] {
    HeroTestDriveLayer::onLevelStatisticLayerDidShowed(victory);
  })));
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
    if (!scene->getChildByName("scorelayer"))
      if (auto bar = ScoreLayer::create()) {
        // The pause window uses the same name for its bar, so an existing one is reused and not
        // doubled.
        bar->setName("scorelayer");
        scene->addChild(bar, 999);
      }
  return true;
}

MenuCallback LevelStatisticLayer::get_callback_by_description(const std::string& name) {
  if (name == "restart") return [this](engine::Ref*) { restart(); };
  if (name == "close") return [this](engine::Ref*) { disappearance(); };
  if (name == "leaderboard_level")
    return [](engine::Ref*) {
      // The scene is looked up at the press, not when the layout loads, and the press does nothing
      // if it is gone.
      if (GameGS* gs = GameGS::getInstance()) Leaderboard::shared().openLevel(gs->getGameBoard().getCurrentLevelIndex());
    };
  return LayerExt::get_callback_by_description(name);
}

void LevelStatisticLayer::onEnter() {
  LayerExt::onEnter();
  // Back from the shop: the buttons take touches again.
  leaving_ = false;
}

bool LevelStatisticLayer::setProperty(int id, const std::string& value) {
  if (id == kPropertyUseDialog) return setProperty(std::string("usedialog"), value);
  return LayerExt::setProperty(id, value);
}

bool LevelStatisticLayer::setProperty(const std::string& name, const std::string& value) {
  if (name == "usedialog") {
    // Dialogs are used when the layout asks for them and the configuration allows them.
    useDialog_ = strTo<bool>(value) && strTo<bool>(Config::get("useDialogs"));
    return true;
  }
  return LayerExt::setProperty(name, value);
}

void LevelStatisticLayer::restart() {
  if (leaving_) return;
  ServiceLocator::getAds()->showInterstitialAd();
  // Equal fuel is enough: a cost of 5 passes with 5. On a shortage leaving_ stays false, so the
  // player can press again after the shop.
  if (ScoreCounter::shared().getMoney(currency::kFuel) < fuelCost_) {
    // Short of fuel: the window stays, the shop (or the dialog that leads there) opens over it.
    runEvent("nofuel");
    openShopForRestart(useDialog_, false);
    return;
  }
  leaving_ = true;
  // result_ is read after removeFromParent, which may release the last other reference, so the
  // layer is held until the method ends.
  IntrusivePtr<LevelStatisticLayer> keep(this);
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) scene->removeChildByName("scorelayer");
  removeFromParent();
  // After a defeat the level may be offered again with a hero on test drive instead.
  if (result_ == Result::defeat && HeroTestDriveLayer::didLaunched()) return;
  // Reached when no test drive has taken over; otherwise the level would be restarted underneath
  // it.
  if (GameGS* gs = GameGS::getInstance()) gs->restartLevel();
}

void LevelStatisticLayer::disappearance() {
  if (leaving_) return;
  leaving_ = true;
  ServiceLocator::getAds()->showInterstitialAd();
  IntrusivePtr<LevelStatisticLayer> keep(this);
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) scene->removeChildByName("scorelayer");
  // Taken before the window is removed and used after it, as the last step.
  GameGS* gs = GameGS::getInstance();
  removeFromParent();
  // A launched test drive decides what happens to the level, so it is not left here.
  if (result_ == Result::defeat && HeroTestDriveLayer::didLaunched()) return;
  if (gs) gs->leaveLevel();
}
