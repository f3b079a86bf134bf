#pragma once
// The layer that shows and drives one level: the map, the objects layer the board fills,
// the interface (score panel, buttons, tower menus), touch routing, fast mode, pause and
// the end-of-level window.
#include <map>
#include <string>
#include <vector>

#include "board/GameBoard.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "framework/IntrusivePtr.h"
#include "framework/LayerBlur.h"
#include "framework/LayerExt.h"
#include "framework/MenuItemCooldown.h"
#include "framework/mlMenuItem.h"

class ScoresNode;
class MenuCreateTower;
class MenuTower;
class MenuDig;
class WaveIcon;
class Hero;
class HeroIcon;
class BoxMenu;
class UnitActiveSkill;

enum class TouchMode : int32_t { normal = 0, desant = 1, airstrike = 2, hero = 3, heroSkill = 4, disabled = 5 };

class GameGS : public LayerExt, public BoardScene, public LayerBlur {
 public:
  // The map-scroll record (the campaign map has its own record of the same name).
  struct ScrollTouchInfo {
    Point touchStart;
    Point nodeStart;
    engine::Node* node = nullptr;
    int32_t touchId = -1;
    // Keeps the map inside the window while it is larger than the window.
    static Point fitPosition(const Point& position, engine::Node* map, const Size& window);
  };

  GameGS();
  ~GameGS() override;

  static IntrusivePtr<engine::Scene> createScene();
  static GameGS* getInstance();
  static bool instanceIsCreate();
  GameBoard& getGameBoard() { return board_; }

  bool init() override;
  void createInterface();
  // Developer aids (test devices with the test mode on): time-scale buttons, "WIN", keys.
  void createDevMenu();
  bool onDeveloperKey(engine::EventKeyboard::KeyCode key);
  void showDevLevelNumber(int index);
  void update(float dt) override;
  void onEnter() override;
  void onExit() override;
  // Covered by a window (pause, result, shop), the battle shows as a blurred still when the
  // scene's layout asks for it ("useblur").
  bool isBlurActive() override { return !isRunning(); }
  void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;
  void visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) override;

  // ---- board hooks ------------------------------------------------------------------
  NodeExt* eventsOwner() override { return this; }
  void loadLevel(int index, const pugi::xml_node& root) override;
  void startGame() override;
  void excludeTower(const std::string& name) override;
  void onCreateUnit(Unit* unit) override;
  void onDeathUnit(Unit* unit) override;
  void onDeathCanceled(Unit* unit) override;
  void onStartWave(const WaveInfo&) override;
  void onWaveFinished() override;
  void updateWaveCounter() override;
  bool createIconForWave(const std::vector<Point>& route, const WaveInfo&, UnitLayer, float delay) override;
  void createAddMoneyNodeForWave(unsigned amount, const Point& position) override;
  void onFinishGame(const FinishLevelParams& params) override;
  void updateSurvivalScore(int score) override;
  void shake(float strength) override;
  void onTowerPlaceRemoved(TowerPlace* place) override;

  // ---- scene ----------------------------------------------------------------------------
  void menuFastModeEnabled(engine::Ref* sender, bool on);
  void menuPause(engine::Ref* sender);
  void menuPauseOff();
  void menuShop(engine::Ref* sender, bool fromButton);
  void openStatisticWindow(const FinishLevelParams& params);
  void restartLevel();
  void leaveLevel();
  void buyLevelsMoney(int amount) { boughtLevelGears_ += amount; }
  bool getEnabled() const { return touchesEnabled_; }
  void setEnabled(bool on) { touchesEnabled_ = on; }
  void addObject(engine::Node* node, int z);
  void removeObject(engine::Node* node);
  void flyCameraAboveMap(const Point& point);
  // ---- wave icons ---------------------------------------------------------------------
  // A wave icon was pressed (or its ring ran out): pays the early-start reward, lets the
  // wave generator run on and removes every icon.
  void startWave(WaveIcon* icon, float elapsed, float duration);
  void removeIconsForWave();
  const std::vector<IntrusivePtr<WaveIcon>>& getWaveIcons() const { return waveIcons_; }
  bool isFirstWaveStarted() const { return firstWaveStarted_; }
  MenuCallback get_callback_by_description(const std::string& name) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  using NodeExt::setProperty;

  // ---- touches ------------------------------------------------------------------------
  void setTouchNormal() { requestedMode_ = TouchMode::normal; }
  void setTouchHero() { requestedMode_ = TouchMode::hero; }
  void setTouchDisabled() { requestedMode_ = TouchMode::disabled; }
  void updateTouchListeners();
  TouchMode getTouchMode() const { return currentMode_; }
  Unit* getObjectInLocation(const Point& mapPoint) const;
  void markTowerPlaceOnLocation(const Point& mapPoint);
  void onClickByTowerPlace(TowerPlace* place);
  void onClickByObject(Unit* unit);
  void onEmptyTouch(const Point& screenPoint);
  void onForbiddenTouch(const Point& screenPoint);
  // Skills: 0 landing party, 1 air strike, 2 a hero's skill.
  enum class Skill { desant = 0, airstrike = 1, hero = 2 };
  void menuSkill(engine::Ref* button, Skill skill);
  void setTouchSkill(MenuItemCooldown* button, Skill skill);
  void resetSkillButtons();
  bool onTouchSkillEnded(engine::Touch* touch, Skill skill);
  bool isSkillTargeting() const { return skillTargeting_; }
  MenuItemCooldown* getArmedSkillButton() const { return armed_; }
  MenuItemCooldown* getSkillButton(Skill skill) const { return skill == Skill::desant ? buttonDesant_.ptr() : buttonBomb_.ptr(); }
  void resetSelectedPlace();
  IntrusivePtr<TowerPlace> getTowerPlaceInLocation(const Point& mapPoint) const;

  // ---- heroes and the bonus box ---------------------------------------------------------
  void createHeroMenu() override;
  void createHeroSkillMenu(Hero* hero);
  void createHeroSkillMenu(const std::string& skill, Hero* hero);
  void menuHero(engine::Ref* icon);
  void selectHero(Hero* hero);
  Hero* getSelectedHero() const { return selectedHero_.ptr(); }
  HeroIcon* getHeroIcon(Hero* hero) const;
  const std::vector<IntrusivePtr<MenuItemCooldown>>& getHeroSkillButtons(Hero* hero) const;
  void onClickBoxMenu() { setTouchNormal(); }
  // The bonus box opened: its tray takes the taps, so a build, tower or dig menu left open
  // under it closes and the place or tower it was for is no longer selected.
  void onBoxMenuOpened();
  BoxMenu* getBoxMenu() const { return boxMenu_.ptr(); }

  // ---- parts ----------------------------------------------------------------------------
  engine::Node* getMapLayer() const { return mapLayer_; }
  engine::Node* getObjectsLayer() const { return objects_; }
  engine::Node* getInterface() const { return interface_; }
  engine::Sprite* getMapPicture() const { return mapPicture_; }
  ScoresNode* getScoresNode() const { return scores_; }
  MenuCreateTower* getMenuCreateTower() const { return menuCreate_; }
  MenuTower* getMenuTower() const { return menuTower_; }
  MenuDig* getMenuDig() const { return menuDig_; }
  engine::Menu* getMenu() const { return menu_; }
  Unit* getSelectedTower() const { return selectedTower_; }
  bool isFastMode() const { return fastMode_; }
  bool isUpdating() const { return updating_; }
  // Mapping between the window and the map.
  Point toMap(const Point& screen) const;
  Point toScreen(const Point& map) const;

 private:
  void onTouchesBegan(const std::vector<engine::Touch*>& touches);
  void onTouchesMoved(const std::vector<engine::Touch*>& touches);
  void onTouchesEnded(const std::vector<engine::Touch*>& touches);
  void installListener(TouchMode mode, bool on);
  bool onTouchHeroBegan(engine::Touch* touch);
  void onTouchHeroMoved(engine::Touch* touch);
  void onTouchHeroEnded(engine::Touch* touch);
  // The armed hero skill button's hero and the active skill it stands for (null when none).
  UnitActiveSkill* findActiveSkill(MenuItemCooldown* button, Hero** hero = nullptr) const;
  void addHeroSkillButton(Hero* hero, const std::string& skill, float cooldown);
  void stopUpdate();
  void onKeyReleased(engine::EventKeyboard::KeyCode key);

  GameBoard board_;
  IntrusivePtr<engine::Node> mapLayer_;
  IntrusivePtr<engine::Sprite> mapPicture_;
  IntrusivePtr<engine::Node> objects_;
  IntrusivePtr<engine::Node> interface_;
  TowerPlace* selectedPlace_ = nullptr;
  IntrusivePtr<Unit> selectedTower_;
  float waveCooldown_ = 0;
  bool tapConsumed_ = false;
  bool fastMode_ = false;
  uint32_t earlyStartCap_ = 0;
  int32_t boughtLevelGears_ = 0;
  IntrusivePtr<MenuCreateTower> menuCreate_;
  IntrusivePtr<MenuTower> menuTower_;
  IntrusivePtr<MenuDig> menuDig_;
  IntrusivePtr<ScoresNode> scores_;
  struct TouchInfo {
    IntrusivePtr<engine::Node> candidate;
    Point start;
  };
  std::map<unsigned, TouchInfo> touches_;
  ScrollTouchInfo scroll_;
  bool touchesEnabled_ = true;
  IntrusivePtr<mlMenuItem> buttonRateNormal_, buttonRateFast_, buttonPause_, buttonShop_;
  IntrusivePtr<MenuItemCooldown> buttonDesant_, buttonBomb_;
  IntrusivePtr<engine::Menu> menu_;
  IntrusivePtr<engine::EventListenerTouchAllAtOnce> listenerNormal_;
  IntrusivePtr<engine::EventListenerKeyboard> keyboard_;
  IntrusivePtr<engine::EventListenerTouchOneByOne> listenerSkill_[3];
  IntrusivePtr<engine::EventListenerTouchOneByOne> listenerHero_;
  IntrusivePtr<Hero> selectedHero_;
  std::map<Hero*, std::vector<IntrusivePtr<MenuItemCooldown>>> heroSkillButtons_;
  std::map<Hero*, IntrusivePtr<HeroIcon>> heroIcons_;
  int32_t heroSkillCounter_ = 0;
  IntrusivePtr<BoxMenu> boxMenu_;
  MenuItemCooldown* armed_ = nullptr;
  bool skillTargeting_ = false;
  TouchMode requestedMode_ = TouchMode::disabled;
  TouchMode currentMode_ = TouchMode::disabled;
  bool updating_ = false;
  bool firstWaveStarted_ = false;
  std::vector<IntrusivePtr<WaveIcon>> waveIcons_;
  bool firstIcon_ = true;  // the level's first wave icon flies the camera and sends the entry events
  // The end of the camera flight opens the interface; true once that happened.
  bool interfaceOpened_ = false;
  void openInterface();
};

// Sets the loading scene's game-scene builder (called once at start-up).
void registerGameSceneTypes();
