#pragma once
// The campaign map: one flag per location along a scrolling picture, a dotted road between
// the passed locations and a fog over the unexplored part. A flag opens the level-launch
// window; its buttons start the level (paying fuel) through a loading scene. After each level
// the map rebuilds its flags and reacts to the result.
#include <list>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/Scene.h"
#include "framework/LayerBlur.h"
#include "framework/LayerExt.h"
#include "framework/ScrollMenu.h"

// A dragged node and where the drag started; fitPosition keeps the node covering the window.
struct ScrollTouchInfo {
  IntrusivePtr<engine::Node> node;
  Point touchStart;
  Point nodeStart;
  Point fitPosition(const Point& p) const;
};

class MapLayer : public LayerExt, public LayerBlur {
 public:
  struct Location {
    Point pos;
    Point poslock;
    Point controlA;
    Point controlB;
    bool survival = false;
    int stars = 0;
    int afterlevel = -1;
    std::string unlockframe;
    std::string unlocktext;
  };

  static constexpr const char* kLayoutFolder = "ini/map";
  static constexpr const char* kLayoutFile = "maplayer.xml";
  static constexpr const char* kFogFile = "ini/map/fog_of_war.xml";
  static constexpr const char* kRoadDot = "images/map/point.pvr.ccz";
  static constexpr float kRoadStep = 18.f;

  // A SmartScene named "MapScene" with the map and the currency bar above it; empty when
  // either fails to initialise.
  static IntrusivePtr<engine::Scene> scene();
  static IntrusivePtr<MapLayer> create();
  // The map of the running scene, null when there is none.
  static MapLayer* running();

  MapLayer() = default;
  ~MapLayer() override;
  bool init() override;
  void onEnter() override;
  void onExit() override;
  void enableEdgeScroll(bool on);
  void update(float dt) override;
  void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;
  void disappearance() override;

  bool setProperty(int id, const std::string& value) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;
  MenuCallback get_callback_by_description(const std::string& description) override;

  // Building the map.
  void activateLocations();
  void activateSurvivalLocations();
  IntrusivePtr<mlMenuItem> createFlag(int index);
  void buildCurve(int index, bool animate);
  void updateFogOfWar();
  // A survival location that waits for more campaign levels to be passed ("afterlevel").
  bool isSurvivalLocked(int index) const;
  // "Best: 1 234" — the record of a location's level as its flag and launch window show it.
  static std::string survivalRecordText(int index);
  // The evenly spaced road points of a cubic curve (exposed for tests and the road drawing).
  static std::vector<Point> roadPoints(const Point& a, const Point& controlA, const Point& controlB, const Point& b);

  // Launching and unlocking.
  void cb_showChoose(engine::Ref* sender, int index);
  void cb_gamelock(engine::Ref* sender, int index);
  void cb_game(engine::Ref* sender, int mode);
  void cb_unlock(engine::Ref* sender);
  void runLevel(int index, int mode);
  IntrusivePtr<engine::Layer> buildChooseWindow(int index);
  IntrusivePtr<engine::Layer> buildUnlockWindow(int index);
  static IntrusivePtr<engine::Layer> buildWindowLevelLocked(int index, int afterlevel);
  // Loads the sheets the windows share and shows the leaderboard button when switched on.
  static void prepairNodeByConfiguration(NodeExt* node);

  // Navigation.
  void cb_back(engine::Ref* sender);
  void cb_shop(engine::Ref* sender, int tab, int page);
  // The laboratory of "labversion" (the first form below 2), the second form, the item shop.
  void cb_lab(engine::Ref* sender);
  void cb_lab2(engine::Ref* sender);
  void cb_itemshop(engine::Ref* sender);
  IntrusivePtr<engine::Layer> createShop(int tab, int page);
  // Gold is short in the laboratory or the survival list: a tutorial, or the shop on its gold tab.
  bool openShopFromLaboratory();
  void displayLeaderboardScore();
  // "1234567" -> "1 234 567".
  static std::string groupDigits(int value);
  // Once a day the streak gift, a moment after the map appears.
  void showDailyReward();
  // Every third victory asks for a rating (until it was given).
  void openRateMeWindowIfNeeded();
  void openInviteWindow();

  // Reading state (tests, windows).
  const std::vector<Location>& locations() const { return locations_; }
  const std::vector<Location>& survivalLocations() const { return survivalLocations_; }
  int locationsCount() const { return static_cast<int>(locations_.size()); }
  int selectedLocation() const { return selected_; }
  engine::Node* mapNode() const { return map_.ptr(); }
  ScrollMenu* locationsMenu() const { return menuLocations_.ptr(); }
  const std::list<IntrusivePtr<engine::Node>>& roadDots() const { return curveMarkers_; }
  bool isLaunched() const { return launched_; }
  bool isFogEnabled() const { return fogEnabled_; }
  bool useDialog() const { return useDialog_; }

  bool isBlurActive() override { return getIsUseBlur() && !isRunning(); }
  void visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) override;

 private:
  void loadLocations(const pugi::xml_node& element, std::vector<Location>& into);
  // Layout macros of a survival location: "survival_locked", "survival_open",
  // "survival_record" and "survival_record_visible".
  void setSurvivalMacros(int index);
  static void eraseSurvivalMacros();
  const Location* location(int index) const;
  void pushWindow(engine::Layer* layer);
  void onAfterLevel();
  void handleLastGameResult(int result);
  engine::Node* chooseWindow() const;
  void addTouchListener();
  // The back key leaves the map; on a developer device in test mode F2 grants progress.
  void addKeyListener();
  void grantTestProgress();

  IntrusivePtr<engine::Node> map_;
  IntrusivePtr<ScrollMenu> menuLocations_;
  Point velocity_;
  Point lastShift_;
  bool touching_ = false;
  std::vector<Location> locations_;
  std::vector<Location> survivalLocations_;
  bool rebuilding_ = true;
  bool fogEnabled_ = false;
  bool launched_ = false;
  std::list<IntrusivePtr<engine::Node>> curveMarkers_;
  ScrollTouchInfo scrollInfo_;
  int selected_ = -1;
  bool useDialog_ = false;
  bool useDialogProperty_ = false;
  int dailyPending_ = 0;
  bool ratePending_ = false;
  static inline bool inviteShown_ = false;  // once per run
};

// Tutorials take the map's events once the tutorial manager is in the build; false means no
// tutorial took the event.
bool dispatchTutorialEvent(const std::string& name);
