/*
 * Runs the prize wheel from layout to payout. Loading fills two parallel lists, awards and
 * weights, and buildWheel places one sector per award. spin takes the tickets and draws the winner
 * before anything moves, so the animation and the ticking sounds just play out a settled result.
 * When the spin time is over, stop shows the congratulation window, whose button leads to
 * getAward, which pays and closes both windows. The activator node listens to the ticket balance
 * and pushes the wheel onto the running scene when its layout is entered.
 */
#include "screens/RouleteLayer.h"

#include <cmath>
#include <cstdlib>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "framework/AudioEngine.h"
#include "framework/Factory.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/DialogLayer.h"
#include "screens/LayoutSheets.h"
#include "screens/MainGS.h"
#include "services/ServiceLocator.h"

namespace {
// Observer ids start far above those of ScoreLayer, which begin at 1 << 20, because both register
// on the same ticket observer and remove themselves by id.
int g_nextActivatorId = 1 << 22;

IntrusivePtr<LayerExt> loadWindowFor(RouleteLayer* owner, const std::string& file) {
  // Returns before the directory is booked, so each bookDirectory below is matched by its
  // unbookDirectory.
  if (!engine::FileUtils::getInstance()->isFileExist(file)) return {};
  auto window = LayerExt::create();
  if (!window) return {};
  xmlLoader::bookDirectory(owner);
  window->NodeExt::load(file);
  xmlLoader::unbookDirectory(owner);
  return window;
}

// The sector or congratulation layout of an award, with its macros set while it loads.
IntrusivePtr<engine::Node> loadAwardNode(Award* award, const std::string& prefix) {
  std::string file;
  std::vector<std::string> names;
  // Records each macro as it is set, so exactly those are erased after loading and do not leak
  // into the next layout.
  auto set = [&names](const std::string& n, const std::string& v) {
    xmlLoader::macros::set(n, v);
    names.push_back(n);
  };
  if (auto* score = dynamic_cast<AwardScore*>(award)) {
    file = prefix + "crystals.xml";
    set("score", score->getScoreName());
    set("count", toStr(score->getCount()));
  } else if (auto* tower = dynamic_cast<AwardTowerUpgrade*>(award)) {
    file = prefix + "towerpoint.xml";
    set("towername", tower->getTowerName());
  } else {
    // An award that is neither a score nor a tower upgrade ends up with the hero layout, so a new
    // award type needs its own branch here and in showCongratulationMessage.
    file = prefix + "heropoint.xml";
  }
  auto node = xmlLoader::load_node(file);
  for (const auto& n : names) xmlLoader::macros::erase(n);
  return node;
}
}  // namespace

IntrusivePtr<RouleteLayer> RouleteLayer::create() {
  auto layer = make_intrusive<RouleteLayer>();
  if (!layer->init()) return {};
  return layer;
}

bool RouleteLayer::init() {
  if (!LayerExt::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  bookScreenProperties();
  NodeExt::load(kLayout);
  setDisapparanceOnBackButton();
  // Needs the loaded layout: both the "wheel" node and the award list come from it.
  buildWheel();
  runEvent("onenter");
  ServiceLocator::getAnalytics()->trackScreen("RouleteLayer");
  return true;
}

bool RouleteLayer::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name == "resources") {
    loadLayoutSheets(element);
    return true;
  }
  if (name != "wheel") return LayerExt::loadXmlEntity(name, element);
  radius_ = element.attribute("radius").as_float(0);
  velocity_ = element.attribute("velocity").as_float(0);
  damping_ = element.attribute("damping").as_float(0);
  // Cleared first, so loading a second wheel element replaces the awards instead of appending to
  // them.
  awards_.clear();
  weights_.clear();
  for (auto a : element.child("awards").children()) {
    if (a.type() != pugi::node_element) continue;
    auto award = Factory::shared().build<Award>(a.attribute("type").as_string());
    // Skipped before either list grows, so index i means the same award in awards_ and weights_.
    // The winner index relies on this.
    if (!award) continue;
    award->load(a);
    awards_.push_back(award);
    // A missing probability counts as 0: the sector is shown but cannot be drawn.
    weights_.push_back(a.attribute("probability").as_int(0));
  }
  return true;
}

bool RouleteLayer::setProperty(int id, const std::string& value) {
  if (id == kPropertyUseDialog) return setProperty(std::string("usedialog"), value);
  return LayerExt::setProperty(id, value);
}

bool RouleteLayer::setProperty(const std::string& name, const std::string& value) {
  if (name == "usedialog") {
    // The layout can ask for the dialog, but the game configuration must allow it too; otherwise
    // the plain message window is used.
    useDialog_ = strTo<bool>(value) && strTo<bool>(Config::get("useDialogs"));
    return true;
  }
  return LayerExt::setProperty(name, value);
}

void RouleteLayer::buildWheel() {
  engine::Node* wheel = getChildByPath("wheel");
  if (!wheel || awards_.empty()) return;
  const unsigned n = static_cast<unsigned>(awards_.size());
  std::vector<Point> points;
  // The points start at -90 degrees and follow the order of the awards, so sector i belongs to
  // award i.
  computePointsByRadius(points, radius_, n, -90);
  for (unsigned i = 0; i < n && i < points.size(); ++i) {
    auto sector = loadAwardNode(awards_[i].ptr(), "ini/roulete/award_");
    // A sector that fails to load leaves a gap; its award keeps its index and can still win.
    if (!sector) continue;
    sector->setPosition(points[i]);
    // Turns each sector by its share of the circle: with 8 awards, sector 1 gets -45 degrees and
    // sector 2 gets -90.
    sector->setRotation(static_cast<float>(i) * (-360.f / static_cast<float>(n)));
    wheel->addChild(sector.ptr());
  }
}

int RouleteLayer::generateAward() {
  std::vector<int> pool;
  // Puts index j into the pool once per unit of weight. Weights 1, 0, 3 give the pool 0, 2, 2, 2,
  // so award 2 wins three times out of four. A zero or negative weight adds nothing.
  for (size_t j = 0; j < weights_.size(); ++j)
    for (int k = 0; k < weights_[j]; ++k) pool.push_back(static_cast<int>(j));
  // With no weight left, as when all sectors have been paid, -1 tells spin that there is nothing
  // to win.
  if (pool.empty()) return -1;
  return pool[static_cast<size_t>(std::rand()) % pool.size()];
}

void RouleteLayer::spin() {
  if (spinning_) return;
  auto& score = ScoreCounter::shared();
  if (score.getMoney(currency::kTickets) < kSpinCost) {
    if (useDialog_)
      showNotEnoughtDialog();
    else
      showNotEnoughtMessage();
    return;
  }
  // Drawn before the tickets are taken, so a wheel with nothing left to win costs nothing.
  const int k = generateAward();
  if (k < 0) return;
  score.subMoney(currency::kTickets, kSpinCost, true, "roulete");
  UserData::shared().save();
  spinning_ = true;
  winner_ = k;
  // The spin action reads its target from macros, which must be set before the file loads. Index 3
  // gives an angle of 135 and an angleTime of 0.75. The step of 45 degrees matches the sector
  // spacing of buildWheel for 8 awards.
  xmlLoader::macros::set("angle", toStr(k * 45));
  xmlLoader::macros::set("angleTime", toStr(static_cast<float>(k * 45) / 180.f));
  xmlLoader::macros::set("loopTime", "2");
  auto action = xmlLoader::load_action_from_file("ini/roulete/spin_action.xml");
  xmlLoader::macros::erase("angle");
  xmlLoader::macros::erase("angleTime");
  xmlLoader::macros::erase("loopTime");
  // Stays 0 when the action or the wheel is missing; stop then follows without an animation, and
  // the paid spin still reaches its award.
  float d = 0;
  engine::Node* wheel = getChildByPath("wheel");
  if (auto* timed = dynamic_cast<engine::FiniteTimeAction*>(action.ptr()); timed && wheel) {
    d = timed->getDuration();
    // The angle is counted from the rest position, so the turn left by the previous spin is undone
    // first.
    wheel->setRotation(0);
    wheel->runAction(timed);
  }
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(d), engine::CallFunc::create([this] {
    AudioEngine::shared().playEffect(kSoundTada, false, 0);
    stop();
  })));
  playTicks(d);
  runEvent("onspin");
}

std::vector<float> RouleteLayer::tickPauses(float d) {
  std::vector<float> pauses;
  if (!(d > 0)) return pauses;
  // Short spins make no sound: d = 0.7 gives floor(0.8) = 0 ticks.
  const int m = static_cast<int>(std::floor(4 * d - 2));
  if (m < 1) return pauses;
  // Half of the ticks as a whole number; a single tick has no middle and gets the shortest pause.
  const int half = m / 2;
  for (int i = 0; i < m; ++i) {
    const float x = half > 0 ? static_cast<float>(std::abs(i - half)) / static_cast<float>(half) : 0.f;
    // x falls from 1 at the start to 0 in the middle and rises again; its cube keeps the middle
    // ticks close together. For d = 4 there are 14 ticks: the first pause is 4 / 14 * 1.9, about
    // 0.54 s, and the shortest 4 / 14 * 0.5, about 0.14 s. Together they last about 3.4 s, so the
    // ticking ends before the final sound.
    pauses.push_back(d / static_cast<float>(m) * (1.4f * x * x * x + 0.5f));
  }
  return pauses;
}

void RouleteLayer::playTicks(float d) {
  std::vector<engine::FiniteTimeAction*> steps;
  for (float pause : tickPauses(d)) {
    steps.push_back(engine::DelayTime::create(pause));
    steps.push_back(engine::CallFunc::create([] { AudioEngine::shared().playEffect(kSoundRouletteTick, false, 0); }));
  }
  if (!steps.empty()) runAction(engine::Sequence::create(steps));
}

void RouleteLayer::stop() {
  spinning_ = false;
  runEvent("onstop");
  showCongratulationMessage();
}

void RouleteLayer::showCongratulationMessage() {
  // Also covers a slot that getAward has already emptied.
  if (winner_ < 0 || static_cast<size_t>(winner_) >= awards_.size() || !awards_[static_cast<size_t>(winner_)]) return;
  Award* award = awards_[static_cast<size_t>(winner_)].ptr();
  const char* icon = dynamic_cast<AwardScore*>(award)           ? "ini/roulete/congratulation_award_crystals.xml"
                     : dynamic_cast<AwardTowerUpgrade*>(award) ? "ini/roulete/congratulation_award_towerpoint.xml"
                                                               : "ini/roulete/congratulation_award_heropoint.xml";
  // The window layout includes the icon layout through this macro, so the award's own macros must
  // be set during the same load.
  xmlLoader::macros::set("path_to_award_icon", icon);
  std::vector<std::string> names{"path_to_award_icon"};
  if (auto* score = dynamic_cast<AwardScore*>(award)) {
    xmlLoader::macros::set("score", score->getScoreName());
    xmlLoader::macros::set("count", toStr(score->getCount()));
    names.insert(names.end(), {"score", "count"});
  } else if (auto* tower = dynamic_cast<AwardTowerUpgrade*>(award)) {
    xmlLoader::macros::set("towername", tower->getTowerName());
    names.push_back("towername");
  }
  // Kept in a member so that getAward can close the window later.
  congratulation_ = loadWindowFor(this, "ini/roulete/congratulation.xml");
  for (const auto& n : names) xmlLoader::macros::erase(n);
  if (congratulation_ && getSmartScene()) getSmartScene()->pushLayer(congratulation_.ptr(), true);
}

void RouleteLayer::getAward() {
  if (winner_ < 0 || static_cast<size_t>(winner_) >= awards_.size()) return;
  auto& slot = awards_[static_cast<size_t>(winner_)];
  // Each sector pays once per opening: the entry is emptied and its weight cleared.
  if (slot) {
    slot->get();
    slot.reset();
    // The slot stays in the list, so the other indices do not shift; the zero weight keeps it out
    // of later draws.
    weights_[static_cast<size_t>(winner_)] = 0;
  }
  UserData::shared().save();
  runEvent("onrecv");
  runEvent("onexit");
  if (congratulation_) {
    // A layout without an exit event would leave the window on screen, so it is then removed
    // directly.
    if (!congratulation_->runEvent("onexit")) congratulation_->removeFromParent();
    congratulation_.reset();
  }
  if (strTo<bool>(Config::get("useAds")))
    ServiceLocator::getAds()->showRewardedVideo([](bool ok) {
      ServiceLocator::getAnalytics()->trackEvent("Advertisement", ok ? "Succeeded" : "Failed", "", 0);
    });
}

void RouleteLayer::showNotEnoughtDialog() { DialogLayer::showForShop("ini/dialogs/roulete.xml", 1, 2); }

void RouleteLayer::showNotEnoughtMessage() {
  notEnough_ = loadWindowFor(this, "ini/roulete/noenought.xml");
  if (!notEnough_ || !getSmartScene()) return;
  getSmartScene()->pushLayer(notEnough_.ptr(), true);
  notEnough_->runEvent("onenter");
}

void RouleteLayer::closeNotEnought() {
  if (!notEnough_) return;
  if (!notEnough_->runEvent("onexit")) notEnough_->removeFromParent();
  notEnough_.reset();
}

void RouleteLayer::disappearance() {
  // Closing is refused during a spin: the tickets are already spent and the award is offered only
  // after stop.
  if (spinning_) return;
  if (!runEvent("onexit")) removeFromParent();
}

MenuCallback RouleteLayer::get_callback_by_description(const std::string& d) {
  if (d == "spin") return [this](engine::Ref*) { spin(); };
  if (d == "get") return [this](engine::Ref*) { getAward(); };
  if (d == "not_enought_ok") return [this](engine::Ref*) { closeNotEnought(); };
  if (d == "close") return [this](engine::Ref*) { disappearance(); };
  return LayerExt::get_callback_by_description(d);
}

// ---- activator -------------------------------------------------------------------------------

IntrusivePtr<RouleteActivatorNode> RouleteActivatorNode::create() {
  auto node = make_intrusive<RouleteActivatorNode>();
  if (!node->init()) return {};
  return node;
}

bool RouleteActivatorNode::init() {
  if (!engine::Node::init()) return false;
  observerId_ = g_nextActivatorId++;
  auto& score = ScoreCounter::shared();
  score.observer(currency::kTickets).add(observerId_, [this](int tickets) { onChangeTicketsCount(tickets); });
  // Reads the balance the player already has, so the node can be armed without waiting for a
  // change.
  onChangeTicketsCount(score.getMoney(currency::kTickets));
  return true;
}

// The observer's callback holds a plain pointer to this node, so it must be removed before the
// node goes.
RouleteActivatorNode::~RouleteActivatorNode() { ScoreCounter::shared().observer(currency::kTickets).remove(observerId_); }

void RouleteActivatorNode::onChangeTicketsCount(int tickets) {
  // Five tickets, the price of one spin, arm the node. A later report of 7 arms it again, one of 4
  // disarms it. A test device in test mode stays disarmed.
  armed_ = tickets > 4 && !(isTestDevice() && isTestModeActive());
}

void RouleteActivatorNode::onEnter() {
  engine::Node::onEnter();
  if (!armed_) return;
  auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene());
  // Leaves the node armed, so a later entry under a SmartScene can still open the wheel.
  if (!scene) return;
  // Once per arming: closing the wheel re-enters the map, which must not open it again until
  // the tickets change.
  armed_ = false;
  // Pushed after this frame: the scene may still be entering.
  scene->runAction(engine::CallFunc::create([scene] {
    if (auto wheel = RouleteLayer::create()) scene->pushLayer(wheel.ptr(), true);
  }));
}
