/*
 * Shows the saved squad slot by slot and redraws it whenever the heroes change. onChangeHeroes
 * sets the icons and the change or add buttons, then hands over to onChangeHeroExp for the
 * experience bars and level numbers. Both read the squad afresh through heroInSlot, so the node
 * keeps no copy that could go stale. Slots count from 0 in the code and from 1 in the layout's
 * node names.
 */
#include "screens/HeroesSquadNode.h"

#include <algorithm>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "framework/ImageManager.h"
#include "framework/LayerExt.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "progress/UserData.h"
#include "screens/HeroProgress.h"
#include "screens/HeroRoom2.h"
#include "screens/ShopLayer.h"
#include "services/ServiceLocator.h"

namespace {
// Each node takes its own id from this counter, so removing one panel's subscription does not
// remove another's.
int g_nextSquadObserver = 1 << 22;

// Held to 0..16: a setting of 2 gives two slots, and a negative one gives 0, which makes the
// refresh loops do nothing.
int slotCount() { return std::clamp(strTo<int>(Config::get("heroesCountSelectMax")), 0, 16); }

// The selected hero in a slot, -1 when the slot is empty or holds a hero the game does not have.
int heroInSlot(int slot) {
  const auto list = UserData::shared().hero_getSelected();
  if (slot < 0 || slot >= static_cast<int>(list.size())) return -1;
  const int number = static_cast<int>(list[static_cast<std::size_t>(slot)]);
  for (int n : heroRoster())
    if (n == number) return number;
  return -1;
}

// The search starts at the node itself and climbs through its parents; the result is null when no
// layer is among them.
LayerExt* enclosingLayer(engine::Node* node) {
  for (engine::Node* n = node; n; n = n->getParent())
    if (auto* layer = dynamic_cast<LayerExt*>(n)) return layer;
  return nullptr;
}
}  // namespace

IntrusivePtr<HeroesSquadNode> HeroesSquadNode::create() {
  auto node = make_intrusive<HeroesSquadNode>();
  if (!node->init()) return {};
  return node;
}

bool HeroesSquadNode::init() {
  if (!engine::Node::init() || !NodeExt::init()) return false;
  observerId_ = g_nextSquadObserver++;
  return true;
}

HeroesSquadNode::~HeroesSquadNode() {
  if (subscribed_) UserData::shared().heroesChanged.remove(observerId_);
}

void HeroesSquadNode::onEnter() {
  engine::Node::onEnter();
  if (!subscribed_) {
    // The callback holds a bare this, so it must be removed before the node dies. onExit does
    // that, and the destructor covers a node destroyed while still subscribed.
    UserData::shared().heroesChanged.add(observerId_, [this] { onChangeHeroes(); });
    subscribed_ = true;
  }
  // Catches up with squad changes made while the node was off screen and not subscribed.
  onChangeHeroes();
}

void HeroesSquadNode::onExit() {
  if (subscribed_) UserData::shared().heroesChanged.remove(observerId_);
  subscribed_ = false;
  engine::Node::onExit();
}

MenuCallback HeroesSquadNode::get_callback_by_description(const std::string& d) {
  if (d == "changehero1") return [this](engine::Ref*) { heroroom(0); };
  if (d == "changehero2") return [this](engine::Ref*) { heroroom(1); };
  if (d == "video1") return [this](engine::Ref*) { video(0); };
  if (d == "video2") return [this](engine::Ref*) { video(1); };
  return nullptr;
}

void HeroesSquadNode::onChangeHeroes() {
  const std::string folder = getParamCollection().get("pathtoiconsfolder", kIconsFolder);
  for (int i = 1; i <= slotCount(); ++i) {
    const std::string slot = "hero" + toStr(i);
    const int number = heroInSlot(i - 1);
    if (auto* icon = dynamic_cast<engine::Sprite*>(getChildByPath(slot + "/hero"))) {
      icon->setVisible(number >= 0);
      if (number >= 0) {
        const std::string picture = folder + heroName(number) + ".pvr.ccz";
        // A picture known as a sprite frame is used as such; otherwise the same path is loaded as
        // a texture of its own.
        if (engine::SpriteFrame* frame = ImageManager::shared().spriteFrame(picture)) icon->setSpriteFrame(frame);
        else icon->setTexture(picture);
      }
    }
    if (engine::Node* change = getChildByPath(slot + "/change")) change->setVisible(number >= 0);
    if (engine::Node* add = getChildByPath(slot + "/add")) add->setVisible(number < 0);
    if (engine::Node* level = getChildByPath(slot + "/level")) level->setVisible(number >= 0);
  }
  onChangeHeroExp();
}

void HeroesSquadNode::onChangeHeroExp() {
  for (int i = 1; i <= slotCount(); ++i) {
    const std::string path = "hero" + toStr(i) + "/xp";
    engine::Node* xp = getChildByPath(path);
    // A slot without an "xp" node is skipped whole, its level text included.
    if (!xp) continue;
    const int number = heroInSlot(i - 1);
    xp->setVisible(number >= 0);
    if (number < 0) continue;
    const HeroLevelSpan span = heroLevelSpan(number);
    // The top level has no next threshold to measure against, so its bar is shown full. Elsewhere
    // a fraction of 0.25 becomes 25 percent on a timer, or a horizontal scale of 0.25 on a plain
    // node.
    const float fraction = span.top ? 1.f : span.fraction();
    if (auto* timer = dynamic_cast<engine::ProgressTimer*>(xp)) timer->setPercentage(fraction * 100.f);
    else xp->setScaleX(fraction);
    if (auto* level = dynamic_cast<Text*>(getChildByPath("hero" + toStr(i) + "/level"))) level->setString(toStr(span.level));
  }
}

void HeroesSquadNode::heroroom(int slot) {
  auto room = HeroRoom2::create();
  if (!room) return;
  // Set only once the room exists, so a failed creation leaves the active slot as it was.
  UserData::shared().hero_setActiveSlot(slot);
  if (auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene()))
    scene->pushLayer(room.ptr(), true);
}

void HeroesSquadNode::video(int slot) {
  if (heroInSlot(slot) < 0) {
    if (auto* app = engine::Application::getInstance()) app->messageBox("Please choose hero before", "");
    return;
  }
  LayerExt* layer = enclosingLayer(this);
  if (layer) {
    if (!layer->getBlockLayer()) layer->initBlockLayer("images/loading.pvr.ccz");
    layer->pushBlockLayer(true, 10);
  }
  // The ad may report after this panel has left the screen; the reference held by the callback
  // keeps the node alive until then.
  IntrusivePtr<HeroesSquadNode> keep(this);
  ServiceLocator::getAds()->showRewardedVideo([keep, slot](bool success) { keep->videoResult(slot, success); });
}

void HeroesSquadNode::videoResult(int slot, bool success) {
  // Undoes the block pushed by video, and does so before looking at the result, so a failed ad
  // also gives the screen back.
  if (LayerExt* layer = enclosingLayer(this)) layer->popBlockLayer();
  if (!success) {
    tellWhenNoRewardedVideo();
    return;
  }
  // The slot is read again, so the experience goes to the hero standing there when the ad ends,
  // not when it began.
  const int number = heroInSlot(slot);
  if (number < 0) return;
  heroAddVideoExperience(number);
  onChangeHeroExp();
}
