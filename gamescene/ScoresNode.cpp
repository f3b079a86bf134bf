/*
 * Shows lives, gears, waves and the survival score and keeps them current. Labels come from an
 * optional layout file, and built-in ones fill the gaps for lives, gears and waves. Gears and
 * lives are pushed in by ScoreCounter observers that init registers and the destructor removes,
 * while waves and the survival score change only when their update methods are called. A label
 * that does not exist is skipped.
 */
#include "gamescene/ScoresNode.h"

#include <algorithm>
#include <cstdio>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "board/WaveGenerator.h"
#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "framework/ImageManager.h"
#include "framework/Text.h"
#include "gamescene/LabelText.h"
#include "progress/ScoreCounter.h"

namespace {
// Tag of the lives pulse; kPulseTag + 1 marks the gears count, so either action can be found
// without touching the node's other actions.
constexpr int kPulseTag = 0x5c0e;
}

IntrusivePtr<ScoresNode> ScoresNode::create() {
  auto node = make_intrusive<ScoresNode>();
  if (!node->init()) return {};
  return node;
}

ScoresNode::~ScoresNode() {
  // The observers capture a bare this, so they have to go before the node does; the flag skips
  // this when init stopped early.
  if (subscribed_) {
    ScoreCounter::shared().observer(currency::kGears).remove(static_cast<int>(getId()));
    ScoreCounter::shared().observer(currency::kLives).remove(static_cast<int>(getId()));
  }
}

bool ScoresNode::init() {
  if (!engine::Node::init()) return false;
  NodeExt::init();
  setName("scores");  // windows that show the currency bar find the panel by this name
  // Runs before the defaults are built: what the layout supplies stays, and only pointers still
  // null are filled below.
  load();
  const std::string folder = Config::get("resourceGameSceneFolder");
  std::string font = "fonts/font.fnt";
  auto makeLabel = [&](const char* name, Point pos) -> engine::Node* {
    auto label = Text::create(font, "", 0);
    if (!label) return nullptr;
    label->setName(name);
    label->setAnchorPoint(Point(0, 0.5f));
    label->setPosition(pos);
    label->setScale(0.5f);
    addChild(label);
    return label;
  };
  auto makeIcon = [&](const char* name, const std::string& file, Point pos) -> engine::Node* {
    auto sprite = ImageManager::sprite(folder + file);
    if (!sprite) return nullptr;
    sprite->setName(name);
    sprite->setPosition(pos);
    addChild(sprite);
    return sprite;
  };
  // The lambdas hold font by reference, so a switch made here still reaches the labels created
  // below.
  if (!engine::FileUtils::getInstance()->isFileExist(font)) font = "fonts/main.ttf";
  // The default icon comes only with the default label; a layout with its own lives label but no
  // icon leaves healthIcon_ null, which the pulse loop accepts.
  if (!health_) {
    health_ = makeLabel("health", Point(85, -25));
    healthIcon_ = makeIcon("health_icon", "icon_lifes.png", Point(62, -30));
  }
  if (!gold_) {
    gold_ = makeLabel("gold", Point(190, -25));
    makeIcon("gold_icon", "icon_gold1.png", Point(162, -30));
  }
  if (!waves_) {
    waves_ = makeLabel("waves", Point(85, -70));
    makeIcon("waves_icon", "icon_wave1.png", Point(62, -75));
  }
  const int id = static_cast<int>(getId());
  ScoreCounter::shared().observer(currency::kGears).add(id, [this](int v) { on_change_money(v); });
  ScoreCounter::shared().observer(currency::kLives).add(id, [this](int v) { on_change_lifes(v); });
  subscribed_ = true;
  if (engine::FileUtils::getInstance()->isFileExist("ini/gamescene/scores.xml")) NodeExt::load("ini/gamescene/scores.xml");
  on_change_money(ScoreCounter::shared().getMoney(currency::kGears));
  on_change_lifes(ScoreCounter::shared().getMoney(currency::kLives));
  return true;
}

// Without the layout file the pointers stay null and init builds the defaults. The survival label
// is looked up only here, so without it updateSurvivalScore does nothing. Defining
// waves_format_infinity selects text instead of the infinity picture.
void ScoresNode::load() {
  if (!engine::FileUtils::getInstance()->isFileExist("ini/gamescene/scorenode.xml")) return;
  NodeExt::load("ini/gamescene/scorenode.xml");
  ParamCollection& p = getParamCollection();
  health_ = getNodeByPath(this, p.get("pathto_health", "health"));
  healthIcon_ = getNodeByPath(this, p.get("pathto_healthicon", "healthicon"));
  gold_ = getNodeByPath(this, p.get("pathto_gold", "gold"));
  waves_ = getNodeByPath(this, p.get("pathto_waves", "waves"));
  survival_ = getNodeByPath(this, p.get("pathto_survivalscore", "survivalscore"));
  infinityIcon_ = !p.isExist("waves_format_infinity");
}

// shown_ keeps the raw balance while the label is clamped at zero: for -5 the label reads 0 and
// shownGears() returns -5. A repeat of the same value is skipped once the label is at rest.
void ScoresNode::on_change_money(int gears) {
  auto it = shown_.find(0);
  if (it != shown_.end() && it->second == gears && gold_ && gold_->getNumberOfRunningActions() == 0) return;
  const int target = std::max(gears, 0);
  const bool first = it == shown_.end();
  shown_[0] = gears;
  if (!gold_) return;
  // Ends a count still in progress so that two of them never write the same label.
  gold_->stopActionByTag(kPulseTag + 1);
  if (first) {
    setLabelText(gold_, std::to_string(target));
    return;
  }
  auto* count = ActionText::create(0.2f, static_cast<float>(target));
  count->setTag(kPulseTag + 1);
  gold_->runAction(count);
}

void ScoresNode::on_change_lifes(int lives) {
  if (health_) setLabelText(health_, std::to_string(std::max(lives, 0)));
  if (hasEvent("onPlayerDamaged")) {
    runEvent("onPlayerDamaged");
    return;
  }
  for (engine::Node* n : {health_, healthIcon_}) {
    // A node already pulsing is skipped because its scale is then an enlarged one. From 0.5 the
    // pulse goes to 0.75 and back; starting again at 0.7 would leave the node at 0.7.
    if (!n || n->getActionByTag(kPulseTag)) continue;
    float s = n->getScale();
    auto* pulse = engine::Sequence::createWithTwoActions(engine::EaseBackInOut::create(engine::ScaleTo::create(0.5f, s * 1.5f)),
                                                         engine::EaseBackInOut::create(engine::ScaleTo::create(0.5f, s)));
    pulse->setTag(kPulseTag);
    n->runAction(pulse);
  }
}

void ScoresNode::updateWaves() {
  WaveGenerator& gen = WaveGenerator::shared();
  if (!waves_) return;
  if (infinityIcon_ && gen.isInfinityMode()) {
    // Endless waves: the infinity picture in place of the counter, or an "8" on its side.
    auto* icon = dynamic_cast<engine::Sprite*>(getChildByName("waves_icon"));
    if (!icon) icon = dynamic_cast<engine::Sprite*>(getNodeByPath(this, getParamCollection().get("pathto_wavesicon", "wavesicon")));
    IntrusivePtr<engine::Sprite> infinity = ImageManager::sprite(Config::get("resourceGameSceneFolder") + "icon_wave_inf.png");
    if (icon && infinity) {
      waves_->setVisible(false);
      icon->setSpriteFrame(infinity->getSpriteFrame());
      icon->setAnchorPoint(Point(0.25f, 0.5f));
      return;
    }
    setLabelText(waves_, "8");
    waves_->setRotation(90);
    waves_->setAnchorPoint(Point(0.2f, -0.3f));
    return;
  }
  std::string format = getParamCollection().get(gen.isInfinityMode() ? "waves_format_infinity" : "waves_format", "%d/%d");
  // Only the two number slots of the format are filled; anything else in it is shown as text.
  std::string out;
  // With "%d/%d", wave index 3 and 10 waves give "3/10". A third %d is dropped, and a lone one
  // shows just the index.
  int slot = 0;
  const int values[2] = {gen.getWaveIndex(), gen.getWavesCount()};
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
      out += slot < 2 ? std::to_string(values[slot]) : "";
      ++slot;
      ++i;
    } else {
      out += format[i];
    }
  }
  if (!out.empty()) setLabelText(waves_, out);
}

// Stops every action on the label, not just an earlier count, before the one-second count to the
// new score.
void ScoresNode::updateSurvivalScore(int score) {
  if (!survival_) return;
  survival_->stopAllActions();
  survival_->runAction(ActionText::create(1.f, static_cast<float>(score)));
}

void ScoresNode::setVisibleSurvivalScore(bool on) { runEvent(on ? "show_survival" : "hide_survival"); }
