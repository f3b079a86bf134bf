/*
 * Shows the player's balances in a bar and keeps them current. Observers on ScoreCounter store
 * each new value in pending_ and raise changed_; the next update compares pending_ with shown_ and
 * redraws the labels that differ. Gold, stars and tickets are plain numbers, while fuel and its
 * timer have their own methods because they also control visibility or format a time. While the
 * bar is on stage it hides the sibling nodes its layout lists as covered, and shows them again
 * when it leaves.
 */
#include "screens/ScoreLayer.h"

#include <cstdlib>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "framework/Text.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"
#include "screens/ShopLayer2.h"

namespace {
int g_nextObserverId = 1 << 20;
// Drives registering, removing and redrawing alike; a kind added here also needs a label path in
// init.
const int kKinds[] = {currency::kGold, currency::kFuel, currency::kFuelTimer, currency::kStars, currency::kTickets};
}

IntrusivePtr<ScoreLayer> ScoreLayer::create() {
  auto layer = make_intrusive<ScoreLayer>();
  if (!layer->init()) return {};
  return layer;
}

ScoreLayer::~ScoreLayer() {
  // The callbacks capture this layer, so they must not outlive it.
  for (int kind : kKinds) ScoreCounter::shared().observer(kind).remove(observerId_);
}

bool ScoreLayer::init() {
  if (!engine::Layer::init() || !NodeExt::init()) return false;
  setName("scorelayer");
  observerId_ = g_nextObserverId++;
  NodeExt::load("ini", strTo<bool>(Config::get("useFuel")) ? "scorelayer_fuel.xml" : "scorelayer.xml");
  // Read after loading, since the layout may override the default label paths.
  const ParamCollection& p = getParamCollection();
  fuelTimer_ = getChildByPath(p.get("pathto_fueltimeadvanced", "fueltimeadvanced"));
  labels_[currency::kGold] = getChildByPath(p.get("pathto_gold", "valuegold"));
  labels_[currency::kFuel] = getChildByPath(p.get("pathto_fuel", "valuefuel"));
  labels_[currency::kFuelTimer] = getChildByPath(p.get("pathto_fueltime", "valuetime"));
  labels_[currency::kStars] = getChildByPath(p.get("pathto_star", "valuestar"));
  labels_[currency::kTickets] = getChildByPath(p.get("pathto_ticket", "valueticket"));
  auto& score = ScoreCounter::shared();
  for (int kind : kKinds) {
    pending_[kind] = score.getMoney(kind);
    shown_[kind] = pending_[kind] - 1;  // differs, so the first update shows everything
    // Just stores the value, so several changes within one frame cost one redraw.
    score.observer(kind).add(observerId_, [this, kind](int value) {
      pending_[kind] = value;
      changed_ = true;
    });
  }
  changed_ = true;
  // The layout may have switched the animation on, so its choice is kept and restored after the
  // first draw.
  const bool animate = useAction_;
  useAction_ = false;  // the first balances appear at once
  updateScores();
  useAction_ = animate;
  scheduleUpdate();
  return true;
}

bool ScoreLayer::setProperty(const std::string& name, const std::string& value) {
  if (name == "useaction") {
    useAction_ = strTo<bool>(value);
    return true;
  }
  return NodeExt::setProperty(name, value);
}

void ScoreLayer::onEnter() {
  engine::Layer::onEnter();
  engine::Node* scene = getParent();
  std::vector<std::string> paths;
  split(paths, getParamCollection().get("pathto_covered", ""), ',');
  for (const std::string& path : paths) {
    engine::Node* node = scene && !path.empty() ? getNodeByPath(scene, path) : nullptr;
    // Nodes that are already hidden are not recorded, so onExit does not reveal something hidden
    // for another reason.
    if (!node || node == this || !node->isVisible()) continue;
    node->setVisible(false);
    covered_.emplace_back(node);
  }
}

void ScoreLayer::onExit() {
  for (auto& node : covered_) node->setVisible(true);
  covered_.clear();
  engine::Layer::onExit();
}

void ScoreLayer::update(float) {
  if (changed_) updateScores();
}

void ScoreLayer::updateScores() {
  // Cleared before drawing, so a change reported during the loop is picked up by the next update.
  changed_ = false;
  for (int kind : kKinds) {
    const int value = pending_[kind];
    if (shown_[kind] == value) continue;
    shown_[kind] = value;
    if (kind == currency::kFuelTimer)
      change_time(value);
    else if (kind == currency::kFuel)
      change_fuel(value);
    else
      change(labels_[kind].ptr(), value);
  }
}

void ScoreLayer::change(engine::Node* label, int value) {
  auto* text = dynamic_cast<Text*>(label);
  if (!text) return;
  // Stops a count still running from the previous change, which would otherwise overwrite the new
  // value.
  text->stopAllActions();
  // Counts to the value over half a second only on a running label; otherwise the text is set at
  // once.
  if (useAction_ && text->isRunning())
    text->runAction(ActionText::create(0.5f, static_cast<float>(value)));
  else
    text->setString(toStr(value));
}

// Leaves out parts that are zero: 125 gives "2m 5s", 45 gives "45s" and 0 gives an empty text.
std::string ScoreLayer::timeText(int seconds) {
  std::string text;
  const int magnitude = std::abs(seconds);
  if (magnitude >= 60) text += toStr(seconds / 60) + "m ";
  if (seconds % 60 != 0) text += toStr(magnitude % 60) + "s";
  return text;
}

void ScoreLayer::change_time(int seconds) {
  timerText_ = timeText(seconds);
  if (auto* text = dynamic_cast<Text*>(labels_[currency::kFuelTimer].ptr())) text->setString(timerText_);
}

void ScoreLayer::change_fuel(int value) {
  change(labels_[currency::kFuel].ptr(), value);
  // A full tank has nothing to wait for, so the timer is hidden.
  const bool full = value >= ScoreByTime::shared().getMaxValue();
  if (fuelTimer_) fuelTimer_->setVisible(!full);
  // Comes last because it overrides the visibility set above when the game runs without fuel.
  if (!strTo<bool>(Config::get("useFuel"))) {
    if (auto n = labels_[currency::kFuel]) n->setVisible(false);
    if (fuelTimer_) fuelTimer_->setVisible(false);
  }
}

MenuCallback ScoreLayer::get_callback_by_description(const std::string& description) {
  // Passes the whole description on, prefix included; a bare "shop" is too short to match and gets
  // the default query below.
  if (description.compare(0, 5, "shop:") == 0) return ShopLayer2::dispatch_query(description);
  if (description == "shop") return ShopLayer2::dispatch_query("shop:2,index:1,tab:1");
  return NodeExt::get_callback_by_description(description);
}
