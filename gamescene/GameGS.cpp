/*
 * Runs the battle scene around a GameBoard: the board keeps the rules and calls back here about
 * units, waves and the result, while this layer holds the map, the interface and the player's
 * input. A touch is turned into map coordinates, matched with a unit or a tower place, and ends as
 * a menu, a hero order or a skill. The touch mode is asked for through requestedMode_ and put in
 * force by updateTouchListeners(), normally once a frame. A scene is created first and its level
 * loaded afterwards; the interface stays shut until openInterface() runs.
 */
#include "gamescene/GameGS.h"

#include <algorithm>
#include <cmath>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "board/WaveGenerator.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"
#include "framework/AudioEngine.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "gamescene/BoxMenu.h"
#include "gamescene/GamePauseLayer.h"
#include "gamescene/HeroIcon.h"
#include "gamescene/LevelStatisticLayer.h"
#include "gamescene/ScoresNode.h"
#include "gamescene/TowerMenus.h"
#include "gamescene/TowerRadius.h"
#include "gamescene/TutorialManager.h"
#include "gamescene/UnitInfo.h"
#include "gamescene/VictoryMenu.h"
#include "gamescene/WaveIcon.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/LoadLevelScene.h"
#include "screens/ShopLayer.h"
#include "screens/ShopLayer2.h"
#include "screens/UserGifts.h"
#include "services/AdsPlugin.h"
#include "services/ServiceLocator.h"
#include "units/Bullet.h"
#include "units/Hero.h"

namespace {
GameGS* g_instance = nullptr;
// Measured in map units and used twice: how far a finger may stray between press and release and
// still count as a tap, and how far from a unit a tap may land. Both comparisons are strict, so a
// distance of exactly 50 misses.
constexpr float kTapDistance = 50;
// A hero order is a tap that strayed at most this far (screen units) from where it began.
constexpr float kHeroOrderDistance = 100;
// Drawing order of the interface within this layer and of the score panel within the scene. The
// box menu and the wave alert are added one step above it.
constexpr int kZInterface = 9;

engine::Director* director() { return engine::Director::getInstance(); }
Size visibleSize() { return director()->getVisibleSize(); }
// Folder and file are joined without a separator, so the configured folder has to bring its own
// trailing slash.
std::string picture(const std::string& file) { return Config::get("resourceGameSceneFolder") + file; }

// A skill button can be pressed only once it is charged: it rests while the charge runs and
// wakes when full (its full callback).
void charge(MenuItemCooldown* button) {
  button->run();
  button->setEnabled(false);
}
// The lambda holds a plain pointer because the button keeps the callback itself; a counted pointer
// there would make the button own itself and stay alive for good.
void wakeWhenCharged(MenuItemCooldown* button) {
  button->setCallbackOnFull([button] { button->setEnabled(true); });
}

// Tutorial events of this level: "level" + index + suffix.
void tutorialEvent(const std::string& name) { TutorialManager::shared().dispatch(name); }
// The index is used as the board counts it, while the map picture's file adds one: index 3 sends
// "level3_enter" but shows map4.jpg.
void levelTutorialEvent(const GameBoard& board, const std::string& suffix) {
  tutorialEvent("level" + std::to_string(board.getCurrentLevelIndex()) + suffix);
}
}  // namespace

// Keeps the window covered by a map whose origin is its lower left corner. With a window 1000 wide
// and a map shown 1500 wide, x may run from -500 to 0, so 40 becomes 0 and -700 becomes -500. For
// a map smaller than the window the lower bound wins: 800 wide always gives 200.
Point GameGS::ScrollTouchInfo::fitPosition(const Point& position, engine::Node* map, const Size& window) {
  if (!map) return position;
  Size s(map->getContentSize().width * map->getScaleX(), map->getContentSize().height * map->getScaleY());
  return Point(std::max(std::min(position.x, 0.f), window.width - s.width),
               std::max(std::min(position.y, 0.f), window.height - s.height));
}

GameGS::GameGS() {
  // The newest scene takes over the pointer. restartLevel() has two of them alive for a while,
  // which is why the destructor clears it only if it still points to the one being destroyed.
  g_instance = this;
  setName("gamelayer");
  board_.setScene(this);
  mapLayer_ = engine::Node::create();
  mapLayer_->setName("mainlayer");
  mapLayer_->setAnchorPoint(Point());
  Size mapSize = strTo<Size>(Config::get("levelMapSize"));
  // A size that is not positive is replaced by the window's, which also keeps the scale below from
  // dividing by zero.
  if (mapSize.width <= 0 || mapSize.height <= 0) mapSize = visibleSize();
  Size v = visibleSize();
  // The larger ratio makes the map cover the window both ways: a 1000x600 window and a 2000x1000
  // map give 0.5 and 0.6, and 0.6 shows it as 1200x600. The smaller one would leave a bare strip.
  // loadLevel() repeats this with the real picture.
  mapLayer_->setScale(std::max(v.width / mapSize.width, v.height / mapSize.height));
  mapLayer_->setContentSize(mapSize);
  objects_ = engine::Node::create();
  objects_->setName("objects");
  mapLayer_->addChild(objects_, 1);
  // The board and this layer share the node: taps, the fire switching and the score labels all
  // look for units or place things among its children.
  board_.setObjectsLayer(objects_);
  checkDefaultBonusesItems();
}

GameGS::~GameGS() {
  if (g_instance == this) g_instance = nullptr;
  if (menuCreate_) menuCreate_->disappearance();
  if (menuTower_) menuTower_->disappearance();
  hideRadius();
}

GameGS* GameGS::getInstance() { return g_instance; }
bool GameGS::instanceIsCreate() { return g_instance != nullptr; }

// Gives an empty pointer when the layer or its scene cannot be made. A missing score panel is no
// failure, so the other methods test scores_ before using it.
IntrusivePtr<engine::Scene> GameGS::createScene() {
  auto layer = make_intrusive<GameGS>();
  if (!layer->init()) return {};
  IntrusivePtr<SmartScene> scene = SmartScene::create(layer);
  if (!scene) return {};
  scene->setName("gameScene");
  layer->scores_ = ScoresNode::create();
  if (layer->scores_) {
    // The panel hangs on the scene and not on this layer. It therefore does not move with the
    // layer, and restartLevel() has to take it off separately.
    layer->scores_->setPosition(Point(0, visibleSize().height));
    scene->addChild(layer->scores_, kZInterface);
  }
  return IntrusivePtr<engine::Scene>(scene.ptr());
}

// The touch listeners are only built here. Registering them is left to installListener(), called
// on entering the scene and on a change of mode.
bool GameGS::init() {
  if (!LayerExt::init()) return false;
  addChild(mapLayer_);

  listenerNormal_ = engine::EventListenerTouchAllAtOnce::create();
  listenerNormal_->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesBegan(t); };
  listenerNormal_->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesMoved(t); };
  listenerNormal_->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesEnded(t); };
  // A cancelled touch takes the same path as a lifted one, so its entry in touches_ and the scroll
  // state are cleared in either case.
  listenerNormal_->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesEnded(t); };

  for (int i = 0; i < 3; ++i) {
    auto& l = listenerSkill_[i];
    l = engine::EventListenerTouchOneByOne::create();
    // Swallowing the touch keeps the tap that aims a skill from reaching the listeners behind this
    // one as well.
    l->setSwallowTouches(true);
    // The loop index doubles as the Skill value, while installListener() picks these listeners by
    // fixed number: 0 for desant, 1 for airstrike, 2 for a hero's skill. The enum order and those
    // numbers must change together.
    const Skill skill = static_cast<Skill>(i);
    l->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    l->onTouchEnded = [this, skill](engine::Touch* t, engine::Event*) { onTouchSkillEnded(t, skill); };
    // A cancelled aiming touch spends nothing: the skill keeps its charge and only the targeting
    // ends.
    l->onTouchCancelled = [this](engine::Touch*, engine::Event*) { setTouchNormal(); };
  }
  listenerHero_ = engine::EventListenerTouchOneByOne::create();
  listenerHero_->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchHeroBegan(t); };
  listenerHero_->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchHeroMoved(t); };
  listenerHero_->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchHeroEnded(t); };
  listenerHero_->onTouchCancelled = [this](engine::Touch*, engine::Event*) { setTouchNormal(); };

  scroll_.node = nullptr;
  createInterface();

  // createInterface() has run by now, so the nodes it names are already in the tree when the scene
  // file is loaded and its "oncreate" event runs.
  NodeExt::load("ini/gamescene", "scene.xml");
  runEvent("oncreate");
  // Zero stands for no result yet. onFinishGame() replaces it with 1 for a loss or 2 for a win, so
  // a level left halfway keeps the zero.
  UserData::shared().write<int>("lastgameresult", 0);
  return true;
}

// Controls that fail to be created stay null and are skipped here, and the rest of the class tests
// the pointers before use. One absent picture costs a button, not the level.
void GameGS::createInterface() {
  interface_ = engine::Node::create();
  interface_->setName("interface");
  addChild(interface_, kZInterface);

  menu_ = engine::Menu::create();
  menu_->setName("menu");
  menu_->setPosition(Point());
  buttonShop_ = mlMenuItem::create(picture("button_shop.png"), [this](engine::Ref* s) { menuShop(s, true); });
  buttonPause_ = mlMenuItem::create(picture("icon_pause.png"), [this](engine::Ref* s) { menuPause(s); });
  if (buttonShop_) {
    buttonShop_->setName("shop");
    menu_->addChild(buttonShop_);
  }
  if (buttonPause_) {
    buttonPause_->setName("pause");
    menu_->addChild(buttonPause_);
  }
  const SkillParams& skills = board_.getSkillParams();
  // These two skills take the first cooldown in their list, or 0 when the skill or its list is
  // missing. Hero skills go by level instead, through skillCooldown().
  auto cooldown = [&](const char* name) {
    auto it = skills.params.find(name);
    return it == skills.params.end() || it->second.cooldown.empty() ? 0.f : it->second.cooldown.front();
  };
  buttonDesant_ = MenuItemCooldown::create(picture("button_desant_2_1.png"), picture("button_desant_2.png"), cooldown("desant"),
                                           [this](engine::Ref* b) { menuSkill(b, Skill::desant); },
                                           picture("button_desant_2_3.png"));
  // The airstrike's settings are filed under "airplane", the stem of the unit names that
  // onTouchSkillEnded() creates: "airplane_earth" and "airplane_water".
  buttonBomb_ = MenuItemCooldown::create(picture("button_desant_1_1.png"), picture("button_desant_1.png"), cooldown("airplane"),
                                         [this](engine::Ref* b) { menuSkill(b, Skill::airstrike); },
                                         picture("button_desant_1_3.png"));
  for (auto* b : {buttonDesant_.ptr(), buttonBomb_.ptr()}) {
    if (!b) continue;
    wakeWhenCharged(b);
    b->setSound("##sound_button##");
    // Asleep from the start: openInterface() begins the charge, and the callback set just above
    // wakes the button when it is full.
    b->setEnabled(false);
    menu_->addChild(b);
  }
  if (buttonDesant_) {
    buttonDesant_->setName("desant");
    buttonDesant_->setAnimationOnFull("airstike_animation1");
  }
  if (buttonBomb_) {
    buttonBomb_->setName("bomb");
    buttonBomb_->setAnimationOnFull("airstike_animation2");
  }
  // Two buttons take turns in one role, and the visible one shows the speed it leads to: x2 while
  // the game runs normally, x1 in fast mode. The x1 button is therefore hidden at first.
  if (strTo<bool>(Config::get("useRateSpeedButton"))) {
    buttonRateNormal_ = mlMenuItem::create(picture("speed_button_x1.png"), [this](engine::Ref* s) { menuFastModeEnabled(s, false); });
    buttonRateFast_ = mlMenuItem::create(picture("speed_button_x2.png"), [this](engine::Ref* s) { menuFastModeEnabled(s, true); });
    if (buttonRateNormal_) {
      buttonRateNormal_->setName("ratenormal");
      buttonRateNormal_->setVisible(false);
      menu_->addChild(buttonRateNormal_);
    }
    if (buttonRateFast_) {
      buttonRateFast_->setName("ratefast");
      menu_->addChild(buttonRateFast_);
    }
  }
  // Opened by openInterface(). createHeroMenu() also reads this flag to learn whether heroes who
  // join now should start charging at once.
  menu_->setEnabled(false);
  interface_->addChild(menu_, 99);

  menuCreate_ = MenuCreateTower::create();
  menuTower_ = MenuTower::create();
  menuDig_ = MenuDig::create();
  for (engine::Node* m : {static_cast<engine::Node*>(menuCreate_.ptr()), static_cast<engine::Node*>(menuTower_.ptr()),
                          static_cast<engine::Node*>(menuDig_.ptr())}) {
    if (!m) continue;
    m->setGlobalZOrder(99999);
    interface_->addChild(m, 999999);
  }
  if (menuCreate_) {
    menuCreate_->setPosition(Point());
    menuCreate_->disappearance();
  }
  if (menuTower_) menuTower_->disappearance();
  if (menuDig_) menuDig_->disappearance();

  boxMenu_ = BoxMenu::create("ini/gamescene/boxmenu.xml");
  if (boxMenu_) addChild(boxMenu_, kZInterface + 1);

  // Only built here; onEnter() registers it and onExit() removes it, so keys reach this layer only
  // while its scene is on stage.
  keyboard_ = engine::EventListenerKeyboard::create();
  keyboard_->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event*) { onKeyReleased(key); };
  createDevMenu();
}

bool GameGS::setProperty(const std::string& name, const std::string& value) {
  // An action written as a property: setting it starts a shake of the given strength and stores
  // nothing, so setting the same value again shakes again.
  if (name == "shake") {
    shake(strTo<float>(value));
    return true;
  }
  return LayerExt::setProperty(name, value);
}

MenuCallback GameGS::get_callback_by_description(const std::string& name) {
  if (name == "pause") return [this](engine::Ref* s) { menuPause(s); };
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test: "shop:x" goes to the shop, "myshop:x" falls through to the base class.
  if (name.rfind("shop:", 0) == 0) return ShopLayer2::dispatch_query(name);
  return LayerExt::get_callback_by_description(name);
}

// ---- entering and leaving ---------------------------------------------------------------

void GameGS::onEnter() {
  LayerExt::onEnter();
  // The level's shop (the list shop without its free offers) has only a pending gift to
  // hand out: its button shows while one waits (a tutorial may grant one; taking it in the
  // shop brings the player back here).
  if (buttonShop_) buttonShop_->setVisible(!UserData::shared().get_string("shopgift", "").empty());
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboard_, this);
  // Listeners are bound to this node: leaving the scene dropped them, so the mode is applied anew.
  if (currentMode_ != TouchMode::disabled) installListener(currentMode_, true);
  // The scene can be entered again in mid-battle, for instance after another scene was on top, so
  // the tune follows the state of the board.
  AudioEngine::shared().playMusic(xmlLoader::macros::parse(board_.isGameStarted() ? "##music_gamebattle##" : "##music_gamepeace##"), true);
  engine::Audio::getInstance()->resumeAllEffects();
  // Undoes what onExit() did: the fire effects of the units are hidden while the scene is off
  // stage.
  for (engine::Node* child : objects_->getChildren())
    if (dynamic_cast<Unit*>(child))
      if (engine::Node* fire = child->getChildByName("fire")) fire->setVisible(true);
  if (fastMode_) director()->getScheduler()->setTimeScale(2);
}

void GameGS::onExit() {
  for (engine::Node* child : objects_->getChildren())
    if (dynamic_cast<Unit*>(child))
      if (engine::Node* fire = child->getChildByName("fire")) fire->setVisible(false);
  // The scheduler is shared by the whole application, so a fast rate left on would speed up the
  // next scene too. fastMode_ keeps the player's choice for the return.
  director()->getScheduler()->setTimeScale(1);
  director()->getEventDispatcher()->removeEventListener(keyboard_);
  // The listener goes but currentMode_ stays as it was, and that is how onEnter() knows which one
  // to put back.
  if (currentMode_ != TouchMode::disabled) installListener(currentMode_, false);
  LayerExt::onExit();
}

void GameGS::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
  visitWithBlur(renderer, parent, flags);
}

// Draws through the base class and not through visit(), which would lead back into the blur step.
void GameGS::visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) {
  LayerExt::visit(renderer, transform, flags);
}

// ---- board hooks ------------------------------------------------------------------------

void GameGS::loadLevel(int index, const pugi::xml_node&) {
  showDevLevelNumber(index);
  mapPicture_ = ImageManager::sprite("images/maps/map" + std::to_string(index + 1) + ".jpg");
  if (mapPicture_) {
    mapPicture_->setAnchorPoint(Point());
    mapLayer_->addChild(mapPicture_, -1);
    // Far behind everything else, so that even nodes given a negative order are drawn over the
    // picture.
    mapPicture_->setLocalZOrder(-99999);
    // The picture's size replaces the configured one because fitPosition() works out the scroll
    // limits from content size and scale.
    mapLayer_->setContentSize(mapPicture_->getContentSize());
    // The picture fills the window whatever its own size.
    Size v = visibleSize();
    Size m = mapPicture_->getContentSize();
    if (m.width > 0 && m.height > 0) mapLayer_->setScale(std::max(v.width / m.width, v.height / m.height));
    // The level opens on the middle of its map; the player scrolls to either end.
    Size shown(m.width * mapLayer_->getScaleX(), m.height * mapLayer_->getScaleY());
    // With a 1000x600 window and a 2000x1000 picture the scale is 0.6 and the map is shown as
    // 1200x600, so it opens at x = (1000 - 1200) / 2 = -100 and y = 0.
    mapLayer_->setPosition(ScrollTouchInfo::fitPosition(Point((v.width - shown.width) / 2, (v.height - shown.height) / 2), mapLayer_, v));
  }
  // Decorations, the scene's actions and its "oncreate" are loaded by the board.
  waveCooldown_ = board_.getWaveCooldown();
  // A negative cap is raised to 0 before the conversion; as an unsigned number -1 would become
  // 4294967295, which is no cap at all.
  earlyStartCap_ = static_cast<uint32_t>(std::max(0, board_.getMaxScoreForStartWave()));
  updateWaveCounter();
  if (scores_) scores_->setVisibleSurvivalScore(WaveGenerator::shared().isInfinityMode());
}

// Turns on the taps and the frame update. The update matters for input as well: a touch mode that
// was asked for earlier waits for the first frame after this call.
void GameGS::startGame() {
  AudioEngine::shared().playEffect("game_start", false, 0);
  touchesEnabled_ = true;
  // The flag keeps a repeated call from scheduling the update twice; stopUpdate() clears it
  // together with the schedule.
  if (!updating_) {
    scheduleUpdate();
    updating_ = true;
  }
  // The interface opens when the camera flight of the first wave icon ends.
}

// Reached from the end of the camera flight or from a wave that starts by itself, whichever comes
// first. The flag makes the second arrival do nothing, so the charges are not started over.
void GameGS::openInterface() {
  if (interfaceOpened_) return;
  interfaceOpened_ = true;
  setTouchNormal();
  if (menu_) menu_->setEnabled(true);
  // Charging begins here and not when the buttons are made, so the time spent on the camera flight
  // does not count towards the first use.
  for (auto* b : {buttonDesant_.ptr(), buttonBomb_.ptr()})
    if (b) charge(b);
  for (auto& [hero, buttons] : heroSkillButtons_)
    for (auto& b : buttons) charge(b);
}

void GameGS::excludeTower(const std::string& name) {
  if (menuCreate_) menuCreate_->addExludedTower(name);
}

// Introduces a kind of creep the first time it is ever met, provided it has an information file,
// and tells the tutorial about each tower built.
void GameGS::onCreateUnit(Unit* unit) {
  if (!unit) return;
  if (unit->getType() == UnitType::creep) {
    const std::string& name = unit->getName();
    const std::string key = "showunitinfo_" + name;
    if (engine::FileUtils::getInstance()->isFileExist(UnitInfo::kFolder + name + ".xml") && !UserData::shared().get<bool>(key, false)) {
      // The mark goes into the saved data, so the kind is introduced once over all levels and not
      // once per level.
      UserData::shared().write<bool>(key, true);
      if (IntrusivePtr<UnitInfo> info = UnitInfo::create(name)) {
        // Several new kinds in one level: their icons stand one under the other.
        int shown = 0;
        for (engine::Node* child : interface_->getChildren()) shown += dynamic_cast<UnitInfo*>(child) != nullptr;
        // Each card already on screen moves the new one down by 85: the first has no offset, the
        // third finds two others and goes down by 170.
        info->setPosition(info->getPosition() + Point(0, -85.f * static_cast<float>(shown)));
        interface_->addChild(info, 100);
      }
    }
  } else if (unit->getType() == UnitType::tower) {
    levelTutorialEvent(board_, "_buildtower");
  }
}

// Lets go of everything that still refers to the dead unit: the hero selection, an aimed skill,
// the selected tower and the tower menu. Without this a later tap could act on a unit that has
// left the board.
void GameGS::onDeathUnit(Unit* unit) {
  if (auto* hero = dynamic_cast<Hero*>(unit)) {
    if (hero == selectedHero_.ptr()) {
      selectHero(nullptr);
      // Both modes are tested because a change may be asked for and not yet applied. Looking at
      // the current one alone would miss a hero picked within this very frame.
      if (currentMode_ == TouchMode::hero || requestedMode_ == TouchMode::hero) setTouchNormal();
    }
    auto it = heroSkillButtons_.find(hero);
    if (it != heroSkillButtons_.end())
      for (auto& b : it->second) {
        // If the player was aiming with one of this hero's buttons, the targeting ends too, since
        // nobody is left to use the skill.
        if (b.ptr() == armed_) {
          armed_ = nullptr;
          if (currentMode_ == TouchMode::heroSkill || requestedMode_ == TouchMode::heroSkill) setTouchNormal();
        }
        // The charge stands still while the hero is dead; onDeathCanceled() starts it again.
        b->stop();
      }
  }
  if (unit && unit == selectedTower_.ptr()) selectedTower_.reset();
  if (unit && menuTower_ && menuTower_->getUnit() == unit) menuTower_->disappearance();
  // Survival: every creep's score rises from where it fell.
  if (unit && unit->getType() == UnitType::creep && WaveGenerator::shared().isInfinityMode() && objects_) {
    // The macro has to exist while the file is read and is erased straight afterwards, so that
    // files loaded later do not pick up this score.
    xmlLoader::macros::set("score", std::to_string(board_.getScoreForUnit(IntrusivePtr<Unit>(unit))));
    IntrusivePtr<engine::Node> fly = xmlLoader::load_node("ini/gamescene/scorefly.xml");
    xmlLoader::macros::erase("score");
    if (fly) {
      fly->setPosition(unit->getPosition());
      objects_->addChild(fly, unit->getLocalZOrder() + 100);
      if (auto* ext = dynamic_cast<NodeExt*>(fly.ptr())) ext->runEvent("run");
    }
  }
}

// A revived hero begins with empty skill buttons, as at the opening of the interface, and its icon
// is given the current health and the full health scaled by the hero's rate.
void GameGS::onDeathCanceled(Unit* unit) {
  auto* hero = dynamic_cast<Hero*>(unit);
  if (!hero) return;
  auto it = heroSkillButtons_.find(hero);
  if (it != heroSkillButtons_.end())
    for (auto& b : it->second) charge(b);
  if (HeroIcon* icon = getHeroIcon(hero)) icon->listenHeroHealth(hero->getCurrentHealth(), hero->getDefaultHealth() * hero->getRate());
}

void GameGS::onStartWave(const WaveInfo&) {
  // A wave that starts without any icon (no road of its layer) opens the interface itself.
  if (!interfaceOpened_) {
    // Stops a camera flight that may still be under way. Its last step would have opened the
    // interface, so that is done here directly.
    mapLayer_->stopAllActions();
    openInterface();
    firstWaveStarted_ = true;
  }
  // The wave number is part of the event, so the first wave of level 2 sends "level2_startwave1".
  // startWave() sends the form without a number, and only when a wave is started through its icon.
  levelTutorialEvent(board_, "_startwave" + std::to_string(WaveGenerator::shared().getWaveIndex()));
  // Survival: every wave is announced with its number.
  if (board_.getGameMode() == GameMode::survival)
    if (engine::Scene* scene = getScene()) {
      xmlLoader::macros::set("wave_number", std::to_string(WaveGenerator::shared().getWaveIndex()));
      IntrusivePtr<engine::Node> alert = xmlLoader::load_node("ini/new_wave_alert.xml");
      xmlLoader::macros::erase("wave_number");
      if (alert) {
        scene->addChild(alert, kZInterface + 1);
        if (auto* ext = dynamic_cast<NodeExt*>(alert.ptr())) ext->runEvent("run");
      }
    }
  // The level's gift comes with its first wave (the counter already counts it).
  if (WaveGenerator::shared().getWaveIndex() == 1)
    if (auto gift = UserGifts::create())
      if (SmartScene* scene = getSmartScene()) scene->pushLayer(gift.ptr(), true);
}

void GameGS::updateWaveCounter() {
  if (scores_) scores_->updateWaves();
}

// Returns false if no icon was made, which happens for an empty road, without an interface, or
// when the icon itself cannot be created. The icon is placed by the first point of the road.
bool GameGS::createIconForWave(const std::vector<Point>& route, const WaveInfo&, UnitLayer layer, float delay) {
  if (route.empty() || !interface_) return false;
  IntrusivePtr<WaveIcon> icon = WaveIcon::create(route.front(), delay, waveCooldown_, layer, mapLayer_,
                                                 [this](WaveIcon* i, float elapsed, float duration) { startWave(i, elapsed, duration); });
  if (!icon) return false;
  waveIcons_.push_back(icon);
  interface_->addChild(icon, 100);
  // The first icon of the level flies the camera over its road and sends the level's
  // entry events; every icon sends its own.
  if (firstIcon_) {
    // Cleared before the flight starts: a wave with several roads makes several icons, and only
    // the first may move the camera.
    firstIcon_ = false;
    flyCameraAboveMap(route.front());
    if (board_.getCurrentLevelIndex() != 1) levelTutorialEvent(board_, "_enter");
    if (!board_.getHeroes().empty()) levelTutorialEvent(board_, "_hero");
  }
  levelTutorialEvent(board_, "_waveicon");
  return true;
}

void GameGS::startWave(WaveIcon* icon, float elapsed, float duration) {
  // Read first, because removeIconsForWave() below takes the icon off the screen, while the reward
  // label should rise from where it stood.
  const Point at = icon ? icon->getPosition() : Point();
  const int reward = board_.startWave(elapsed, duration);
  // A reward of zero or less shows no label. The test also has to come before the conversion to
  // unsigned, where a negative number would turn huge.
  if (reward > 0) createAddMoneyNodeForWave(static_cast<unsigned>(reward), at);
  // One press starts the wave on all its roads, so the other icons go as well.
  removeIconsForWave();
  AudioEngine::shared().playMusic(xmlLoader::macros::parse("##music_gamebattle##"), true);
  levelTutorialEvent(board_, "_startwave");
  firstWaveStarted_ = true;
}

void GameGS::removeIconsForWave() {
  // The pressed icon may be the caller: the list lets go only after every icon left the tree.
  std::vector<IntrusivePtr<WaveIcon>> icons;
  // The swap also leaves waveIcons_ empty before the first icon is removed, so the list never
  // holds icons that are already off the tree.
  icons.swap(waveIcons_);
  for (auto& icon : icons) icon->removeFromParent();
}

void GameGS::onWaveFinished() {
  for (auto& icon : waveIcons_) icon->setActive();
}

void GameGS::createAddMoneyNodeForWave(unsigned amount, const Point& position) {
  if (amount == 0 || !interface_) return;
  xmlLoader::macros::set("scores", std::to_string(amount));
  xmlLoader::macros::set("position", toStr<Point>(position));
  IntrusivePtr<engine::Node> node = xmlLoader::load_node("ini/gamescene/gearforwave.xml");
  // Both macros are erased before the result is tested, so a failed load leaves none behind
  // either.
  xmlLoader::macros::erase("scores");
  xmlLoader::macros::erase("position");
  if (!node) return;
  // One step above the wave icons, which are added at 100.
  interface_->addChild(node, 101);
  if (auto* ext = dynamic_cast<NodeExt*>(node.ptr())) ext->runEvent("run");
}

void GameGS::updateSurvivalScore(int score) {
  if (scores_) scores_->updateSurvivalScore(score);
}

void GameGS::onTowerPlaceRemoved(TowerPlace* place) {
  // Forgets a place that leaves the board while selected, so that no later step works with it.
  if (place == selectedPlace_) selectedPlace_ = nullptr;
}

void GameGS::onFinishGame(const FinishLevelParams& params) {
  // The window opens a second later, when the caller's parameters may be gone, so the lambda takes
  // a copy of its own.
  FinishLevelParams copy = params;
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(1.f),
                                                   engine::CallFunc::create([this, copy] { openStatisticWindow(copy); })));
  if (menuCreate_) menuCreate_->disappearance();
  if (menuTower_) menuTower_->disappearance();
  if (menuDig_) menuDig_->disappearance();
  // The update goes on during that second, until openStatisticWindow() stops it, so the change of
  // touch mode still gets a frame in which to be applied.
  setTouchDisabled();
  if (menu_) menu_->setEnabled(false);
  // The stored result depends on the lives alone. Survival is therefore saved as a win or a loss
  // too, although its window treats the outcome as neutral.
  const bool win = params.livesLeft > 0;
  AudioEngine::shared().playEffect(win ? "game_win" : "game_fail", false, 0);
  UserData& ud = UserData::shared();
  ud.write<int>("lastgameresult", win ? 2 : 1);
  if (win) {
    ud.write<int>("gamewincounter", ud.get<int>("gamewincounter", 0) + 1);
    ud.write<bool>("hasInvitedFriends", false);
  }
  ud.save();
}

void GameGS::stopUpdate() {
  unscheduleUpdate();
  updating_ = false;
}

void GameGS::openStatisticWindow(const FinishLevelParams& params) {
  stopUpdate();
  const bool survival = board_.getGameMode() == GameMode::survival;
  const bool hard = board_.getGameMode() == GameMode::hard;
  LevelStatisticLayer::Result result = survival                ? LevelStatisticLayer::Result::neutral
                                       : params.livesLeft > 0 ? LevelStatisticLayer::Result::victory
                                                              : LevelStatisticLayer::Result::defeat;
  const int level = board_.getCurrentLevelIndex();
  LevelParams& lp = LevelParams::shared();
  int gold = lp.getAwardGold(level, params.stars, hard);
  // Survival pays the normal one-star award for each finished wave: with an award of 20 and 7
  // waves that is 140. Stars and the hard mode play no part.
  if (survival) gold = lp.getAwardGold(level, 1, false) * params.wavesFinished;
  // Only a real defeat loses the gold. Survival has the neutral result, so it keeps its pay even
  // with no lives left.
  if (result == LevelStatisticLayer::Result::defeat) gold = 0;
  const int tickets = lp.getTickets(level, hard);
  const int fuel = lp.getFuel(level, hard);
  IntrusivePtr<engine::Layer> window;
  // The scene's own parameters choose the window, and without a setting it is VictoryMenu. That
  // one gets no tickets or fuel and learns only whether the result was a victory.
  if (getParamCollection().get("levelstatistic_type", "") == "LevelStatisticLayer")
    window = LevelStatisticLayer::create(result, gold, tickets, fuel, params);
  else
    window = VictoryMenu::create(result == LevelStatisticLayer::Result::victory, gold, params.stars);
  if (window)
    if (SmartScene* scene = getSmartScene()) scene->pushLayer(window, true);
  if (window && UserData::shared().get<int>("unshowad", 0) == 0 && strTo<bool>(Config::get("useAds"))) {
    AdsPlugin::shared().cacheInterstitial();
    // Run as an action of the window, so the ad waits until the window itself is on stage.
    window->runAction(engine::CallFunc::create([] { ServiceLocator::getAds()->showInterstitialAd(); }));
  }
  AudioEngine::shared().stopMusic();
  AudioEngine::shared().playEffect(
      xmlLoader::macros::parse(result == LevelStatisticLayer::Result::victory ? "##music_victory##" : "##music_defeat##"), false, 0);
}

// ---- frame ------------------------------------------------------------------------------

void GameGS::update(float dt) {
  // The board goes first, so a mode change it causes in this frame, such as the death of the
  // selected hero, is applied before the frame ends.
  board_.update(dt);
  updateTouchListeners();
}

// ---- scene actions ----------------------------------------------------------------------

void GameGS::menuFastModeEnabled(engine::Ref*, bool on) {
  fastMode_ = on;
  if (buttonRateFast_) buttonRateFast_->setVisible(!on);
  if (buttonRateNormal_) buttonRateNormal_->setVisible(on);
  float rate = strTo<float>(Config::get("speedRate"));
  // A configured rate that is not positive falls back to 2. A rate of 1.5 runs the whole scheduler
  // at one and a half speed, and switching off always returns to 1.
  director()->getScheduler()->setTimeScale(on ? (rate > 0 ? rate : 2) : 1);
}

void GameGS::menuPause(engine::Ref*) {
  // Once the game is finished the result window is on its way, and a pause layer would get in
  // front of it.
  if (board_.isGameFinished()) return;
  engine::Audio::getInstance()->pauseAllEffects();
  auto pause = GamePauseLayer::create("ini/gamescene/pause.xml", true);
  if (!pause) return;
  if (SmartScene* scene = getSmartScene()) scene->pushLayer(pause, true);
  ServiceLocator::getAds()->showInterstitialAd();
  if (UserData::shared().get<int>("unshowad", 0) == 0 && strTo<bool>(Config::get("useAds")) &&
      strTo<bool>(Config::get("showAdInPause"))) {
    AdsPlugin::shared().cacheInterstitial();
    pause->runAction(engine::Sequence::createWithTwoActions(
        engine::DelayTime::create(1), engine::CallFunc::create([] { ServiceLocator::getAds()->showInterstitialAd(); })));
  }
}

void GameGS::menuPauseOff() {
  engine::Audio::getInstance()->resumeAllEffects();
  if (engine::Scene* scene = getScene())
    if (engine::Node* shadow = scene->getChildByName("shadow"))
      shadow->runAction(engine::Sequence::createWithTwoActions(engine::FadeTo::create(0.2f, 0), engine::RemoveSelf::create()));
}

void GameGS::menuShop(engine::Ref*, bool fromButton) {
  // The list shop: the button offers the gift list, other callers (short gold) free gold.
  auto shop = fromButton ? ShopLayer::create(false, false, true, true) : ShopLayer::create(false, true, false, true);
  if (!shop) return;
  engine::Audio::getInstance()->pauseAllEffects();
  if (SmartScene* scene = getSmartScene()) scene->pushLayer(shop.ptr(), true);
}

void GameGS::onKeyReleased(engine::EventKeyboard::KeyCode key) {
  // menuPause() does not look at its sender, so the key can pass null. Keys other than back go to
  // the developer handler.
  if (key == engine::EventKeyboard::KeyCode::KEY_BACK && isRunning()) menuPause(nullptr);
  else if (isRunning()) onDeveloperKey(key);
}

void GameGS::leaveLevel() {
  director()->getScheduler()->setTimeScale(1);
  director()->popScene();
}

// Starts over with a fresh GameGS placed in the same scene instead of resetting this one, so no
// leftover state of the old layer can reach the new attempt.
void GameGS::restartLevel() {
  // Index and mode are read now, because the board is cleared below and the new layer needs both.
  const int index = board_.getCurrentLevelIndex();
  const GameMode mode = board_.getGameMode();
  SmartScene* scene = getSmartScene();
  if (!scene) return;
  // resetMainLayer() replaces this layer in the scene. The counted pointer keeps the object alive
  // until the method has returned.
  IntrusivePtr<GameGS> keep(this);
  const int bought = boughtLevelGears_;
  stopUpdate();
  if (menuCreate_) menuCreate_->disappearance();
  if (menuTower_) menuTower_->disappearance();
  if (menuDig_) menuDig_->disappearance();
  hideRadius();
  removeIconsForWave();
  board_.clear();
  if (scores_) scores_->removeFromParent();
  removeAllChildren();

  auto layer = make_intrusive<GameGS>();
  if (!layer->init()) return;
  // Made before loadLevel(), which writes the wave counter into the panel and decides whether the
  // survival score is visible.
  layer->scores_ = ScoresNode::create();
  scene->resetMainLayer(layer);
  if (layer->scores_) {
    layer->scores_->setPosition(Point(0, visibleSize().height));
    scene->addChild(layer->scores_, kZInterface);
  }
  director()->getScheduler()->setTimeScale(1);
  layer->board_.loadLevel(index, mode);
  // Gears bought during the last attempt are granted again when the configuration says so. The sum
  // is also stored in the new layer, so a second restart carries it on: 300 bought once are there
  // after each restart.
  if (strTo<bool>(Config::get("useBoughtLevelScoresOnlyRestartLevel")) && bought > 0) {
    layer->boughtLevelGears_ = bought;
    ScoreCounter::shared().addMoney(currency::kGears, bought, false);
  }
}

void GameGS::addObject(engine::Node* node, int z) {
  if (node && objects_) objects_->addChild(node, z);
}

void GameGS::removeObject(engine::Node* node) {
  // The parent is checked first, so a node that sits elsewhere or was already taken off is left
  // alone.
  if (node && node->getParent() == objects_.ptr()) objects_->removeChild(node);
}

// The moves add up to zero on both axes, so the layer ends where it began. A strength of 1 makes d
// = 2, a widest step of 8 and fifteen steps of 0.05 seconds, 0.75 in all; a strength of 2 doubles
// both the width and the duration.
void GameGS::shake(float s) {
  const float d = 2 * s;
  const Point moves[15] = {{0, d},  {0, -2 * d}, {0, d},      {-0.5f * d, 0}, {d, 0},      {-0.5f * d, 0}, {0, 2 * d}, {0, -4 * d},
                           {0, 2 * d}, {-0.75f * d, 0}, {1.5f * d, 0}, {-0.75f * d, 0}, {0, -2 * d}, {0, 4 * d}, {0, -2 * d}};
  std::vector<engine::FiniteTimeAction*> steps;
  for (const Point& m : moves) steps.push_back(engine::MoveBy::create(0.05f * s, m));
  runAction(engine::Sequence::create(steps));
}

// Flies from one end of the map to the other and finishes at the end chosen by the height of the
// given point. With a window 600 high and a map shown 900 high the two ends are y = 0 and y =
// -300.
void GameGS::flyCameraAboveMap(const Point& point) {
  Size V = visibleSize();
  // Without a picture the map counts as being as large as the window. Both ends are then at 0 and
  // the camera stays still.
  Size M = mapPicture_ ? Size(mapPicture_->getContentSize().width * mapLayer_->getScaleX(),
                              mapPicture_->getContentSize().height * mapLayer_->getScaleY())
                       : V;
  Point target = point.y / mapLayer_->getScaleY() <= V.height * 0.5f ? Point() : Point(0, V.height - M.height);
  Point start = target.y >= 0 ? Point(0, V.height - M.height) : Point();
  mapLayer_->setPosition(start);
  // A second of rest, a flight of 1.5 seconds, then the opening of the interface. Whoever stops
  // the map's actions drops that last step as well and must open the interface directly, as
  // onStartWave() does.
  mapLayer_->runAction(engine::Sequence::create(std::vector<engine::FiniteTimeAction*>{
      engine::DelayTime::create(1), engine::EaseInOut::create(engine::MoveTo::create(1.5f, target), 2),
      engine::CallFunc::create([this] { openInterface(); })}));
}

// ---- touches ----------------------------------------------------------------------------

Point GameGS::toMap(const Point& screen) const { return mapLayer_->convertToNodeSpace(screen); }
Point GameGS::toScreen(const Point& map) const { return mapLayer_->convertToWorldSpace(map); }

// The single place that ties a mode to its listener. The disabled mode has none, so going into or
// out of it touches only the listener on the other side.
void GameGS::installListener(TouchMode mode, bool on) {
  engine::EventListener* listener = nullptr;
  switch (mode) {
    case TouchMode::normal: listener = listenerNormal_; break;
    case TouchMode::hero: listener = listenerHero_; break;
    case TouchMode::desant: listener = listenerSkill_[0]; break;
    case TouchMode::airstrike: listener = listenerSkill_[1]; break;
    case TouchMode::heroSkill: listener = listenerSkill_[2]; break;
    case TouchMode::disabled: return;
  }
  auto* dispatcher = director()->getEventDispatcher();
  if (on)
    dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
  else
    dispatcher->removeEventListener(listener);
}

// Applying modes here and not in the touch handlers means that a listener is not swapped while its
// own touch is still being handled. Asking for the mode already in force does nothing, not even
// the clean-up below.
void GameGS::updateTouchListeners() {
  if (requestedMode_ == currentMode_) return;
  // Off stage only the bookkeeping is done; onEnter() then installs whatever mode is current.
  if (isRunning()) {
    installListener(currentMode_, false);
    installListener(requestedMode_, true);
  }
  switch (requestedMode_) {
    case TouchMode::normal:
      // Normal mode is the clean state: no aiming, no cancel marks, no selected tower and no
      // selected hero. Other code relies on this to drop a selection by asking for the mode.
      skillTargeting_ = false;
      resetSkillButtons();
      selectedTower_.reset();
      selectHero(nullptr);
      break;
    case TouchMode::hero:
      skillTargeting_ = false;
      resetSkillButtons();
      // The selection again: its icon shows the cancel mark.
      selectHero(selectedHero_);
      break;
    case TouchMode::desant:
    case TouchMode::airstrike:
    case TouchMode::heroSkill: skillTargeting_ = true; break;
    case TouchMode::disabled: break;
  }
  currentMode_ = requestedMode_;
}

void GameGS::resetSkillButtons() {
  armed_ = nullptr;
  for (auto* b : {buttonDesant_.ptr(), buttonBomb_.ptr()})
    if (b) b->showCancel(false);
  for (auto& [hero, buttons] : heroSkillButtons_)
    for (auto& b : buttons) b->showCancel(false);
}

// Works as a switch: the first press arms the button and waits for a target on the map, and a
// second press calls it off.
void GameGS::menuSkill(engine::Ref* sender, Skill skill) {
  auto* button = dynamic_cast<MenuItemCooldown*>(sender);
  if (!button) return;
  // A bonus item chosen in the box also waits for a tap on the map, so the box is closed before a
  // skill starts to aim.
  if (boxMenu_) boxMenu_->close();
  if (button == armed_) {
    // Pressing the armed button again cancels the targeting.
    button->showCancel(false);
    setTouchNormal();
  } else {
    // Normal mode is put through at once, not just asked for. When the airstrike is armed and
    // desant is pressed, this takes the cancel mark off the airstrike; going straight from one
    // aiming mode to the next would skip resetSkillButtons() and leave it on.
    setTouchNormal();
    updateTouchListeners();
    setTouchSkill(button, skill);
    // A melee skill has already been used inside setTouchSkill(), which then asks for hero mode.
    // There is nothing to aim, so the button is not armed.
    if (requestedMode_ != TouchMode::hero) {
      armed_ = button;
      button->showCancel(true);
    }
  }
  tutorialEvent("clickskillbutton");
}

// Buttons and active skills are matched by position, so the buttons must be added in the order of
// the skills. The owner is reported even if the result is null, as for a hero with a named skill,
// who has a button but no active skill behind it.
UnitActiveSkill* GameGS::findActiveSkill(MenuItemCooldown* button, Hero** owner) const {
  for (auto& [hero, buttons] : heroSkillButtons_) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i].ptr() != button) continue;
      if (owner) *owner = hero;
      const auto& skills = hero->getActiveSkills();
      return i < skills.size() ? skills[i].ptr() : nullptr;
    }
  }
  return nullptr;
}

// Only asks for the aiming mode and leaves the switch to updateTouchListeners(). The exception is
// a melee skill, which is carried out here.
void GameGS::setTouchSkill(MenuItemCooldown* button, Skill skill) {
  if (skill == Skill::desant) requestedMode_ = TouchMode::desant;
  if (skill == Skill::airstrike) requestedMode_ = TouchMode::airstrike;
  if (skill != Skill::hero) return;
  UnitActiveSkill* active = findActiveSkill(button);
  if (active && active->isMelee()) {
    // A melee skill needs no target: the hero uses it where it stands.
    active->startExecution(Point());
    charge(button);
    tutorialEvent("usedesant");
    tutorialEvent("use" + active->getName());
    button->showCancel(false);
    if (armed_ == button) armed_ = nullptr;
    // This value is also the sign by which menuSkill() sees that the skill is already used.
    requestedMode_ = TouchMode::hero;
    return;
  }
  requestedMode_ = TouchMode::heroSkill;
}

// Uses the aimed skill at the touched point. It first looks for the name of a unit the board can
// create there, then tries the hero's active skill. Only a success costs the charge and ends the
// aiming.
bool GameGS::onTouchSkillEnded(engine::Touch* touch, Skill skill) {
  const Point p = toMap(touch->getLocation());
  std::string name;
  Hero* hero = nullptr;
  UnitActiveSkill* active = skill == Skill::hero ? findActiveSkill(armed_, &hero) : nullptr;
  if (skill == Skill::desant) {
    name = "desant";
  } else if (skill == Skill::airstrike) {
    const float radius = board_.getSkillParams().distanceToRoad;
    float distance = 9999;
    // Land roads are tried before sea roads, so a point within reach of both gets the land plane.
    // Near neither, the name stays empty and the tap is refused.
    if (checkPointOnRoute(p, radius, UnitLayer::earth, &distance))
      name = "airplane_earth";
    else if (distance = 9999; checkPointOnRoute(p, radius, UnitLayer::sea, &distance))
      name = "airplane_water";
  } else if (hero) {
    // Empty for a hero with active skills. The board is then not asked at all and the active skill
    // below gets its turn.
    name = hero->getSkill();
  } else {
    // The armed button's hero: a named-skill hero has one button and no active skills.
    for (auto& [h, buttons] : heroSkillButtons_)
      for (auto& b : buttons)
        if (b.ptr() == armed_) hero = h;
    if (hero) name = hero->getSkill();
  }
  // The name is tested first, so the board is not asked to create a unit without one.
  bool success = !name.empty() && board_.createActiveSkillUnit(name, p, 0, 1);
  bool activeRan = false;
  if (!success && skill == Skill::hero && active) success = activeRan = active->startExecution(p);
  if (!success) {
    // Off the roads: refused, and the player may pick another point.
    onForbiddenTouch(touch->getLocation());
    return false;
  }
  if (skill == Skill::desant) {
    if (buttonDesant_) charge(buttonDesant_);
    tutorialEvent("usedesant");
  } else if (skill == Skill::airstrike) {
    if (buttonBomb_) charge(buttonBomb_);
    tutorialEvent("useairbomb");
  } else {
    if (armed_) charge(armed_);
    tutorialEvent("use" + (hero ? hero->getSkill() : std::string()));
  }
  if (armed_) armed_->showCancel(false);
  armed_ = nullptr;
  // After an active skill the touches stay in hero mode; a skill that put a unit on the board
  // returns to normal mode.
  if (activeRan)
    setTouchHero();
  else
    setTouchNormal();
  return true;
}

// Finds the unit nearest to the point among those closer than 50 map units: of two at 30 and 20
// the second is taken. Bullets compete as well, and if one is nearest the answer is null and not
// the next unit.
Unit* GameGS::getObjectInLocation(const Point& p) const {
  Unit* best = nullptr;
  float bestDistance = kTapDistance;
  for (engine::Node* child : objects_->getChildren()) {
    auto* unit = dynamic_cast<Unit*>(child);
    if (!unit) continue;
    Point d = unit->getPosition() - p;
    float distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = unit;
    }
  }
  if (dynamic_cast<Bullet*>(best)) return nullptr;
  return best;
}

IntrusivePtr<TowerPlace> GameGS::getTowerPlaceInLocation(const Point& p) const { return board_.getTowerPlaceInLocation(p); }

// Remembers what lay under each finger. onTouchesEnded() accepts a tap only if the same thing is
// still there on release.
void GameGS::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
  if (!touchesEnabled_) return;
  for (engine::Touch* touch : touches) {
    Point p = toMap(touch->getLocation());
    // A unit takes precedence over a tower place at the same spot. The counted pointer keeps the
    // unit in memory if it dies during the press, so the later comparison cannot meet a new object
    // at an old address.
    IntrusivePtr<engine::Node> candidate(getObjectInLocation(p));
    if (!candidate) candidate = getTowerPlaceInLocation(p);
    if (candidate) touches_[static_cast<unsigned>(touch->getId())] = TouchInfo{candidate, touch->getLocation()};
    // Each new finger takes over the scrolling, so with two of them down the map follows the last
    // one pressed.
    scroll_.node = mapLayer_;
    scroll_.nodeStart = mapLayer_->getPosition();
    scroll_.touchStart = touch->getLocation();
    scroll_.touchId = touch->getId();
  }
}

void GameGS::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
  if (!touchesEnabled_) return;
  for (engine::Touch* touch : touches) {
    if (touch->getId() != scroll_.touchId || !scroll_.node) continue;
    // Computed from the start of the touch and not from the last step, so clamping at an edge
    // leaves no error behind. A map at -100 and a finger going from 300 to 250 give -150.
    Point pos = touch->getLocation() - scroll_.touchStart + scroll_.nodeStart;
    scroll_.node->setPosition(ScrollTouchInfo::fitPosition(pos, scroll_.node, visibleSize()));
  }
}

void GameGS::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
  if (!touchesEnabled_) return;
  // Tells onTouchHeroEnded() whether this release hit a unit or a place; if it did, it is not a
  // move order.
  tapConsumed_ = false;
  for (engine::Touch* touch : touches) {
    if (touch->getId() == scroll_.touchId) {
      scroll_.node = nullptr;
      scroll_.touchId = -1;
    }
    // A finger that pressed on nothing has no entry yet and gets an empty one here, which matches
    // no place or unit. The entry is erased at the end of the loop, so the reference must not be
    // used after that.
    TouchInfo& info = touches_[static_cast<unsigned>(touch->getId())];
    Point p = toMap(touch->getLocation());
    // Start and end are both converted with the map where it is now, so a drag counts in full
    // although the map moved along with the finger. At scale 0.6 a drag of 30 on the screen is 50
    // on the map and no longer a tap.
    Point s = toMap(touch->getStartLocation());
    Unit* object = getObjectInLocation(p);
    Point d = p - s;
    if (std::sqrt(d.x * d.x + d.y * d.y) < kTapDistance) {
      IntrusivePtr<TowerPlace> place = getTowerPlaceInLocation(p);
      // A place is tried before a unit, but only if the press began on it. Where a unit stood over
      // the place the candidate is the unit, and the next branch takes the tap.
      if (place && info.candidate && place.ptr() == info.candidate.ptr()) {
        tapConsumed_ = true;
        onClickByTowerPlace(place);
      } else if (object && object == info.candidate.ptr()) {
        tapConsumed_ = true;
        onClickByObject(object);
      } else {
        if (menuTower_) menuTower_->disappearance();
        selectedTower_.reset();
        onEmptyTouch(touch->getLocation());
      }
      // Hidden before the call below, which shows it again if the tap landed on an inactive place.
      if (menuDig_) menuDig_->disappearance();
      markTowerPlaceOnLocation(p);
    }
    // Any release away from a unit drops the tower selection, the end of a scroll included.
    if (!object) selectedTower_.reset();
    touches_.erase(static_cast<unsigned>(touch->getId()));
  }
}

// Works as a switch on the place under the tap. A tap on place A opens its menu, a second tap on A
// closes it, a tap on B instead moves the selection to B, and a tap beside all places clears it.
void GameGS::markTowerPlaceOnLocation(const Point& p) {
  TowerPlace* previous = board_.getSelectedTowerPlaces();
  board_.setSelectedTowerPlaces(nullptr);
  IntrusivePtr<TowerPlace> place = getTowerPlaceInLocation(p);
  if (place) board_.setSelectedTowerPlaces(place);
  // Either the tap left the selected place or it hit the same one again; both close the build
  // menu. With neither a place nor an earlier selection there is nothing to close.
  if ((!place && previous) || (place && place.ptr() == previous)) {
    if (menuCreate_) menuCreate_->disappearance();
    board_.setSelectedTowerPlaces(nullptr);
    place.reset();
  }
  selectedPlace_ = place.ptr();
  if (!place) return;
  // A bonus item waiting to be dropped takes the taps, not the build menu.
  if (boxMenu_ && boxMenu_->isItemSelected()) {
    board_.setSelectedTowerPlaces(nullptr);
    selectedPlace_ = nullptr;
    return;
  }
  if (menuTower_) menuTower_->disappearance();
  if (menuDig_) menuDig_->disappearance();
  // An inactive place has to be dug out before it can be built on, so it gets the dig menu in
  // place of the build menu.
  if (!place->getActive()) {
    if (menuCreate_) menuCreate_->disappearance();
    if (menuDig_) {
      menuDig_->appearance();
      menuDig_->setClickPoint(place->getPosition());
    }
  } else if (menuCreate_) {
    menuCreate_->appearance();
    menuCreate_->setClickPoint(place->getPosition());
  }
}

// Clears the field for the box, since its item is dropped by a tap on the map: all tower menus
// close and both the tower and the place selection go.
void GameGS::onBoxMenuOpened() {
  if (menuCreate_) menuCreate_->disappearance();
  if (menuTower_) menuTower_->disappearance();
  if (menuDig_) menuDig_->disappearance();
  if (selectedTower_) selectedTower_->runEvent("ondeselect");
  selectedTower_.reset();
  resetSelectedPlace();
}

// The selection is held twice, by the board and by this layer, and the two must be cleared
// together.
void GameGS::resetSelectedPlace() {
  board_.resetSelectedPlace();
  selectedPlace_ = nullptr;
}

// Only the sound, the tutorial event and the end of hero mode. The menu itself is opened by
// markTowerPlaceOnLocation(), which onTouchesEnded() calls next.
void GameGS::onClickByTowerPlace(TowerPlace*) {
  AudioEngine::shared().playEffect("Click_2", false, 0);
  levelTutorialEvent(board_, "_selectplace");
  if (currentMode_ == TouchMode::hero) setTouchNormal();
}

void GameGS::onClickByObject(Unit* unit) {
  if (!unit) return;
  if (unit->getType() == UnitType::tower) {
    const bool showMenu = strTo<bool>(unit->getParamCollection().get("showmenu", "yes"));
    // A tower without a menu, or a second tap on the selected one, closes what is open instead of
    // opening anything.
    if (!showMenu || unit == selectedTower_.ptr()) {
      if (selectedTower_) selectedTower_->runEvent("ondeselect");
      if (menuTower_) menuTower_->disappearance();
      selectedTower_.reset();
    } else if (menuTower_) {
      // The menu learns its tower before it appears, so it does not show up with the previous one.
      menuTower_->setUnit(IntrusivePtr<Unit>(unit));
      menuTower_->appearance();
      selectedTower_ = unit;
      levelTutorialEvent(board_, "_selecttower");
    }
    if (currentMode_ == TouchMode::hero) setTouchNormal();
  } else if (auto* hero = dynamic_cast<Hero*>(unit)) {
    // A dead hero can still be on the field while waiting to be revived; it cannot be picked.
    if (hero->currentStateId() == MachineUnit::state_death) return;
    selectHero(hero);
    setTouchHero();
  }
}

// The mark sits on this layer in screen coordinates, so it does not scroll with the map. Growing
// and fading run side by side for half a second, and the end of the growth removes it.
void GameGS::onEmptyTouch(const Point& screenPoint) {
  auto mark = ImageManager::sprite(picture("empty_touch.png"));
  if (!mark) return;
  mark->setPosition(screenPoint);
  mark->setScale(0);
  addChild(mark, kZInterface);
  mark->runAction(engine::Sequence::createWithTwoActions(engine::ScaleTo::create(0.5f, 1), engine::RemoveSelf::create()));
  mark->runAction(engine::FadeTo::create(0.5f, 128));
}

void GameGS::onForbiddenTouch(const Point& screenPoint) {
  auto mark = ImageManager::sprite(picture("icon_x.png"));
  if (!mark) return;
  mark->setPosition(screenPoint);
  mark->setScale(0);
  addChild(mark, kZInterface);
  mark->runAction(engine::Sequence::createWithTwoActions(engine::EaseBounceOut::create(engine::ScaleTo::create(0.5f, 1)),
                                                         engine::RemoveSelf::create()));
  // Runs beside the bouncing growth and takes the same half second, so the cross is at half
  // opacity when it is removed.
  mark->runAction(engine::FadeTo::create(0.5f, 128));
}

// ---- heroes ------------------------------------------------------------------------------

bool GameGS::onTouchHeroBegan(engine::Touch* touch) {
  // Hero mode reuses the tapping and scrolling of normal mode with a list of one touch. Returning
  // true claims the touch, without which its moves and its end would not arrive.
  onTouchesBegan({touch});
  return true;
}

void GameGS::onTouchHeroMoved(engine::Touch* touch) { onTouchesMoved({touch}); }

void GameGS::onTouchHeroEnded(engine::Touch* touch) {
  onTouchesEnded({touch});
  // Tested after the shared handler, which sets tapConsumed_ and may have changed the selected
  // hero. A tap on a tower or a place is thus handled there and sends nobody walking.
  if (!touchesEnabled_ || tapConsumed_ || !selectedHero_) return;
  Point d = touch->getLocation() - touch->getStartLocation();
  if (std::sqrt(d.x * d.x + d.y * d.y) > kHeroOrderDistance) return;
  // Converted on release, after any scrolling by the same finger, so the hero goes to the spot the
  // player sees under it.
  selectedHero_->moveTo(toMap(touch->getLocation()));
}

void GameGS::selectHero(Hero* hero) {
  // Until the first wave this setting blocks every change of the selection, clearing included.
  if (strTo<bool>(Config::get("blockHeroesBeforeFirstWave")) && !firstWaveStarted_) return;
  // The argument may come from selectedHero_ itself, as in updateTouchListeners(). The counted
  // copy holds the hero while that member is being replaced.
  IntrusivePtr<Hero> keep(hero);
  if (selectedHero_)
    if (HeroIcon* icon = getHeroIcon(selectedHero_)) icon->showCancel(false);
  selectedHero_ = keep;
  if (selectedHero_)
    if (HeroIcon* icon = getHeroIcon(selectedHero_)) icon->showCancel(true);
}

HeroIcon* GameGS::getHeroIcon(Hero* hero) const {
  auto it = heroIcons_.find(hero);
  return it == heroIcons_.end() ? nullptr : it->second.ptr();
}

const std::vector<IntrusivePtr<MenuItemCooldown>>& GameGS::getHeroSkillButtons(Hero* hero) const {
  // The method returns a reference, so an unknown hero needs an empty list that outlives the call.
  static const std::vector<IntrusivePtr<MenuItemCooldown>> none;
  auto it = heroSkillButtons_.find(hero);
  return it == heroSkillButtons_.end() ? none : it->second;
}

// In hero mode a press on any hero icon leads back to normal mode, and applying that mode clears
// the selection made here. Otherwise the hero is selected and waits for an order.
void GameGS::menuHero(engine::Ref* sender) {
  auto* icon = dynamic_cast<HeroIcon*>(sender);
  if (!icon) return;
  selectHero(icon->getHero());
  if (boxMenu_) boxMenu_->close();
  if (currentMode_ == TouchMode::hero)
    setTouchNormal();
  else
    setTouchHero();
}

void GameGS::createHeroMenu() {
  int number = 0;
  for (const IntrusivePtr<Hero>& hero : board_.getHeroes()) {
    // Counted before known heroes are skipped, so the method can run again when a hero is added:
    // the newcomer in third place still becomes "hero3" and takes the third position.
    ++number;
    if (heroIcons_.count(hero.ptr())) continue;
    IntrusivePtr<HeroIcon> icon = HeroIcon::create(hero->getName(), [this](engine::Ref* s) { menuHero(s); });
    if (!icon) continue;
    icon->setEnabled(true);
    icon->setName("hero" + std::to_string(number));
    icon->setHero(hero);
    icon->setPosition(strTo<Point>(params_.get("button_hero" + std::to_string(number), "0x0")));
    if (menu_) menu_->addChild(icon);
    heroIcons_[hero.ptr()] = icon;
    // Creates an empty list, so that every hero with an icon has an entry even if none of its
    // buttons can be made.
    heroSkillButtons_[hero.ptr()];
    // Two kinds of hero: one with a skill of its own gets a single button for it, the others get
    // one button for each active skill.
    if (hero->getSkill().empty())
      createHeroSkillMenu(hero);
    else
      createHeroSkillMenu(hero->getSkill(), hero);
  }
  runEvent("showheromenu");
  // Started: the interface is already live (the menu is enabled when the level starts).
  if (board_.isGameStarted() || (menu_ && menu_->isEnabled()))
    for (auto& [hero, buttons] : heroSkillButtons_)
      for (auto& b : buttons) charge(b);
}

namespace {
// The cooldown of a skill at a level: the last listed one for levels past the list (and 0
// with none), with a data warning, since every level a hero can reach should be listed.
float skillCooldown(const SkillParams& params, const std::string& skill, unsigned level) {
  auto it = params.params.find(skill);
  if (it == params.params.end() || it->second.cooldown.empty()) {
    log_once("ini/skills.xml: no cooldown for the hero skill %s", skill.c_str());
    return 0;
  }
  const auto& list = it->second.cooldown;
  // With the list 20, 15, 10 level 1 gives 15, while level 5 is past the end and gives 10.
  if (level >= list.size()) {
    log_once("ini/skills.xml: skill %s has no level %u", skill.c_str(), level);
    return list.back();
  }
  return list[level];
}
}  // namespace

void GameGS::addHeroSkillButton(Hero* hero, const std::string& skill, float cooldown) {
  const std::string folder = Config::get("resourceGameSceneFolder");
  IntrusivePtr<MenuItemCooldown> button =
      MenuItemCooldown::create(folder + "button_" + skill + "_2.png", folder + "button_" + skill + "_1.png", cooldown,
                               [this](engine::Ref* b) { menuSkill(b, Skill::hero); }, folder + "button_" + skill + "_3.png");
  if (!button) return;
  button->setSound("##sound_button##");
  button->setAnimationOnFull(skill);
  // Loaded before the name and the position are set, so the file cannot override those two.
  button->NodeExt::load("ini/gamescene/heroskillbutton_override.xml");
  // The count runs on over all heroes. If the first has two skills, the second hero's first button
  // is "heroskill3" and takes its position from "button_heroskill3".
  ++heroSkillCounter_;
  button->setName("heroskill" + std::to_string(heroSkillCounter_));
  button->setPosition(strTo<Point>(params_.get("button_heroskill" + std::to_string(heroSkillCounter_), "0x0")));
  if (menu_) menu_->addChild(button);
  // Appended in the order of the skills, on which findActiveSkill() depends.
  heroSkillButtons_[hero].push_back(button);
  button->setEnabled(false);
  // Charged, it wakes unless its hero is in the middle of a skill.
  MenuItemCooldown* raw = button.ptr();
  IntrusivePtr<Hero> owner(hero);
  button->setCallbackOnFull([raw, owner] {
    bool executing = false;
    for (auto& s : owner->getActiveSkills()) executing = executing || s->execution();
    raw->setEnabled(!executing);
  });
}

void GameGS::createHeroSkillMenu(Hero* hero) {
  if (!hero) return;
  std::vector<unsigned> levels;
  HeroExp::shared().skills(hero->getName(), levels);
  for (const IntrusivePtr<UnitActiveSkill>& active : hero->getActiveSkills()) {
    const int index = strTo<int>(active->getNeedUnitSkill());
    // The skill names by index which learned level applies. With levels 0, 2, 1 an index of 1
    // gives level 2, and an index outside the list gives level 0.
    const unsigned level = index >= 0 && static_cast<std::size_t>(index) < levels.size() ? levels[static_cast<std::size_t>(index)] : 0;
    addHeroSkillButton(hero, active->getName(), skillCooldown(board_.getSkillParams(), active->getName(), level));
  }
  // While a skill executes its buttons rest; afterwards they wake unless still charging.
  hero->skillObserver().add(static_cast<int>(getId() & 0x7fffffff), [this, hero](bool executing) {
    for (auto& b : getHeroSkillButtons(hero)) b->setEnabled(!executing && !b->isRunning());
  });
}

void GameGS::createHeroSkillMenu(const std::string& skill, Hero* hero) {
  if (!hero) return;
  std::vector<unsigned> levels;
  HeroExp::shared().skills(hero->getName(), levels);
  // The level of a named skill is the fifth entry of the hero's list; with fewer entries level 0
  // is used.
  addHeroSkillButton(hero, skill, skillCooldown(board_.getSkillParams(), skill, levels.size() > 4 ? levels[4] : 0));
}

// ---- start-up -----------------------------------------------------------------------------

void registerGameSceneTypes() {
  // Hands the loading screen a function that builds the whole scene, so the level is already
  // loaded when the scene is returned.
  LoadLevelScene::setGameSceneBuilder([](int index, int mode) -> IntrusivePtr<engine::Scene> {
    IntrusivePtr<engine::Scene> scene = GameGS::createScene();
    if (!scene || !GameGS::getInstance()) return {};
    // The mode is forced into the range 1 to 3 before it becomes a GameMode: 0 turns into 1 and 7
    // into 3.
    GameGS::getInstance()->getGameBoard().loadLevel(index, static_cast<GameMode>(std::clamp(mode, 1, 3)));
    return scene;
  });
}
