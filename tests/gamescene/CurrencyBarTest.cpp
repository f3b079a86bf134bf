// The campaign currency bar over a level: the pause and result windows put it along the top
// edge, where the level's own score panel and interface buttons sit. While it is shown nothing
// of the level may be drawn under it, and once it goes the level's panel comes back.
#include "LevelFixture.h"

#include <vector>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "gamescene/GameGS.h"
#include "gamescene/GamePauseLayer.h"
#include "gamescene/LevelStatisticLayer.h"
#include "gamescene/ScoresNode.h"
#include "progress/ScoreCounter.h"
#include "screens/ScoreLayer.h"
#include "units/mlTowersInfo.h"

namespace {

// The battle fixture level (the data the game-scene tests use).
struct CurrencyBarTest : FixtureLevelTest {
  std::string fixtures() const override { return "board"; }
  void configure() override {
    FixtureLevelTest::configure();
    ImageManager::shared().load_plist("images/ui.plist", "ui");
  }
  GameGS* level() {
    GameGS* gs = enterLevel();
    EXPECT_TRUE(framesUntil([] { return GameGS::getInstance()->getTouchMode() == TouchMode::normal; }));
    return gs;
  }
  static bool shown(engine::Node* n) {
    for (; n; n = n->getParent())
      if (!n->isVisible()) return false;
    return true;
  }
  // Screen rectangles of everything drawn under a node: pictures and texts that are shown.
  static void drawn(engine::Node* n, std::vector<engine::Rect>& out) {
    if (!n || !n->isVisible()) return;
    const engine::Size s = n->getContentSize();
    if ((dynamic_cast<engine::Sprite*>(n) || dynamic_cast<engine::Label*>(n)) && s.width > 0 && s.height > 0 &&
        n->getDisplayedOpacity() > 0)
      out.push_back(n->getNodeToWorldTransform().applyRect(engine::Rect(0, 0, s.width, s.height)));
    for (engine::Node* c : n->getChildren()) drawn(c, out);
  }
  // What the level draws over its map: the scene's own nodes beside the windows, the dimming
  // and the bar, and the game layer's nodes beside the map itself.
  static std::vector<engine::Rect> levelInterface(GameGS* gs) {
    std::vector<engine::Rect> out;
    SmartScene* scene = gs->getSmartScene();
    for (engine::Node* n : scene->getChildren()) {
      bool window = n->getName() == "scorelayer" || n->getName() == "shadow";
      for (const auto& layer : scene->getLayerStack()) window = window || (layer.ptr() == n && n != gs);
      if (!window && n != gs) drawn(n, out);
    }
    for (engine::Node* n : gs->getChildren())
      if (n->getName() != "mainlayer") drawn(n, out);
    return out;
  }
  // Pairs of (bar piece, level piece) that overlap on screen.
  static int overlaps(GameGS* gs) {
    std::vector<engine::Rect> bar;
    drawn(gs->getSmartScene()->getChildByName("scorelayer"), bar);
    const std::vector<engine::Rect> levelTop = levelInterface(gs);
    int count = 0;
    for (const auto& a : bar)
      for (const auto& b : levelTop) count += a.intersectsRect(b);
    return count;
  }
};

TEST_F(CurrencyBarTest, PauseWindowBarCoversNothingOfTheLevelAndResumeBringsThePanelBack) {
  GameGS* gs = level();
  ASSERT_TRUE(gs);
  engine::Scene* scene = director->getRunningScene();
  ASSERT_TRUE(gs->getScoresNode());
  EXPECT_EQ(gs->getScoresNode(), scene->getChildByName("scores"));
  {
    // Without the window the two would overlap: the test sees what a player would.
    auto bar = ScoreLayer::create();
    ASSERT_TRUE(bar);
    std::vector<engine::Rect> barRects;
    drawn(bar.ptr(), barRects);
    const std::vector<engine::Rect> panel = levelInterface(gs);
    int raw = 0;
    for (const auto& a : barRects)
      for (const auto& b : panel) raw += a.intersectsRect(b);
    EXPECT_GT(raw, 0) << "the fixture no longer shows the bar's place";
  }

  gs->menuPause(nullptr);
  frames(30);
  ASSERT_TRUE(dynamic_cast<GamePauseLayer*>(gs->getSmartScene()->getTopLayer()));
  ASSERT_TRUE(scene->getChildByName("scorelayer"));
  EXPECT_FALSE(gs->getScoresNode()->isVisible());
  EXPECT_EQ(overlaps(gs), 0);

  dynamic_cast<GamePauseLayer*>(gs->getSmartScene()->getTopLayer())->get_callback_by_description("resume")(nullptr);
  frames(40);
  EXPECT_FALSE(scene->getChildByName("scorelayer"));
  EXPECT_TRUE(gs->getScoresNode()->isVisible());
  EXPECT_TRUE(shown(getNodeByPath(scene, "gamelayer/interface")));
}

TEST_F(CurrencyBarTest, ResultWindowBarCoversNothingOfTheLevel) {
  GameGS* gs = level();
  ASSERT_TRUE(gs);
  engine::Scene* scene = director->getRunningScene();
  ScoreCounter::shared().setMoney(currency::kLives, 0, false);
  frames(2);
  ASSERT_TRUE(gs->getGameBoard().isGameFinished());
  frames(80);  // the window follows a second after the end
  auto* window = dynamic_cast<engine::Layer*>(gs->getSmartScene()->getTopLayer());
  ASSERT_TRUE(window && window != gs) << "no result window";
  ASSERT_TRUE(scene->getChildByName("scorelayer"));
  EXPECT_FALSE(gs->getScoresNode()->isVisible());
  EXPECT_EQ(overlaps(gs), 0);
}

}  // namespace
