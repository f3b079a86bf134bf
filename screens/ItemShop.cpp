/*
 * Sells bonus items for gold from a scrolling list of cards. init loads the window layout, reads
 * name, cost and slot of the items into items_, and builds one card per item from a shared layout.
 * A purchase in cb_buy changes the item count and the gold, saves, then refreshes the card and
 * sends an icon flying; without enough gold it leads to the shop's gold page unless the tutorial
 * takes the event. closing_ ties the ways out together: it stops a second fade and tells onExit
 * that the score bar may go.
 */
#include "screens/ItemShop.h"

#include <algorithm>
#include <vector>

#include "app/ValueConvert.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "framework/AudioEngine.h"
#include "framework/ImageManager.h"
#include "framework/Language.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/xmlLoader.h"
#include "gamescene/GameGS.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/LayoutSheets.h"
#include "screens/ListLayout.h"
#include "screens/MapLayer.h"
#include "screens/ScoreLayer.h"
#include "screens/ShopLayer2.h"

namespace {
const char* const kSoundPurchase = "##sound_shoppurchase##";

std::string iconOf(const std::string& name) { return "images/itemshop/" + name + ".pvr.ccz"; }

// A path that is missing or does not lead to a Text is passed over, so a layout may leave out
// labels.
void setText(engine::Node* root, const std::string& path, const std::string& text) {
  if (auto* label = dynamic_cast<Text*>(getNodeByPath(root, path))) label->setString(text);
}

// The game scene is the running scene's main layer while a level is played.
GameGS* runningGame() {
  GameGS* game = GameGS::getInstance();
  if (!game) return nullptr;
  // A game scene can exist without being the one on screen, for instance under another scene; it
  // counts only when its scene is the running one.
  return game->getScene() == engine::Director::getInstance()->getRunningScene() ? game : nullptr;
}
}  // namespace

IntrusivePtr<ItemShop> ItemShop::create() {
  auto shop = make_intrusive<ItemShop>();
  if (!shop->init()) return {};
  return shop;
}

bool ItemShop::open() {
  auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene());
  if (!scene) return false;
  auto shop = create();
  if (!shop) return false;
  scene->pushLayer(shop.ptr(), true);
  return true;
}

bool ItemShop::init() {
  if (!ScrollMenu::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  setName("itemshop");
  NodeExt::load(kLayout);

  placeListUnderBackdrop(*this, kVisibleHeight);

  loadDefaultValues();
  // Entries in slot order: the item of slot k is the k-th from the top.
  std::vector<std::pair<int, std::string>> bySlot;
  for (const auto& [name, item] : items_) bySlot.emplace_back(item.second, name);
  // Pairs compare by slot first and by name on a tie, so (1, "b") comes before (2, "a"). The order
  // of items_ itself plays no part.
  std::sort(bySlot.begin(), bySlot.end());
  for (const auto& [slot, name] : bySlot)
    if (auto entry = buildItem(name)) addItem(entry.ptr());
  align(1);

  auto* keys = engine::EventListenerKeyboard::create();
  // The back key takes the same way out as the close button, so closing_ guards both.
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event*) {
    if (code == engine::EventKeyboard::KeyCode::KEY_BACK) fadeexit();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
  return true;
}

void ItemShop::loadDefaultValues() { items_ = ShopLayer2::loadBonusItems(); }

int ItemShop::getCost(const std::string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? 0 : it->second.first;
}

IntrusivePtr<mlMenuItem> ItemShop::buildItem(const std::string& name) {
  xmlLoader::bookDirectory(this);
  auto entry = xmlLoader::load_node<mlMenuItem>(kItemLayout);
  // Unbooked before the null check, so a card that fails to load does not leave the directory
  // booked.
  xmlLoader::unbookDirectory(this);
  if (!entry) return {};
  entry->setName(name);
  auto& lang = Language::shared();
  setText(entry.ptr(), "menu/buy/normal/cost", toStr(getCost(name)));
  setText(entry.ptr(), "conteiner/main/name", lang.string(name + "_name"));
  setText(entry.ptr(), "conteiner/main/desc", lang.string(name + "_desc"));
  // The back of the card tells how the item is used; without such a text it repeats the front's.
  std::string info = lang.string(name + "_info");
  // A missing text may come back as an empty string or as the key itself, so both count as
  // missing: "bomb_info" returned for "bomb_info" makes the back show "bomb_desc".
  if (info.empty() || info == name + "_info") info = lang.string(name + "_desc");
  setText(entry.ptr(), "conteiner/info/info_text", info);
  for (const char* path : {"conteiner/main/icon", "conteiner/info/icon"})
    if (auto* icon = dynamic_cast<engine::Sprite*>(entry->getChildByPath(path)))
      if (auto picture = ImageManager::sprite(iconOf(name))) icon->setSpriteFrame(picture->getSpriteFrame());
  if (auto* buy = dynamic_cast<mlMenuItem*>(entry->getChildByPath("menu/buy")))
    buy->setCallback([this, name](engine::Ref* s) { cb_buy(s, name); });
  if (auto* info = dynamic_cast<mlMenuItem*>(entry->getChildByPath("menu_info/info")))
    info->setCallback([this, name](engine::Ref* s) { cb_info(s, name); });
  // Cards start with the front showing; cb_info relies on the visibility of this node to know
  // which side is up.
  if (auto n = entry->getChildByPath("conteiner/info")) n->setVisible(false);
  // The entry itself is not a button: its buttons are.
  entry->setCallback(nullptr);
  refreshCount(entry.ptr(), name);
  return entry;
}

void ItemShop::refreshCount(engine::Node* entry, const std::string& name) {
  auto it = items_.find(name);
  if (it == items_.end() || !entry) return;
  // The second number of the pair is the slot, which is also the key for the saved count; three
  // owned items read "x3".
  setText(entry, "conteiner/main/count", "x" + toStr(UserData::shared().bonusitem_count(it->second.second)));
}

bool ItemShop::cb_buy(engine::Ref*, const std::string& name) {
  auto it = items_.find(name);
  if (it == items_.end()) return false;
  const auto [cost, slot] = it->second;
  auto& score = ScoreCounter::shared();
  // Exact change is enough: 50 gold buys an item that costs 50 and leaves 0.
  if (score.getMoney(currency::kGold) >= cost) {
    auto& ud = UserData::shared();
    ud.bonusitem_add(slot, 1);
    score.subMoney(currency::kGold, cost, true, "itemshop." + name);
    AudioEngine::shared().playEffect(kSoundPurchase, false, 0);
    // Saved after both the item and the gold have changed, so the two go to the save together.
    ud.save();
    refreshCount(entry(name), name);
    runFly(name);
    dispatchTutorialEvent("itemshop_buy");
    return true;
  }
  // The tutorial is asked first; the gold page opens only if the event was not handled there.
  if (!dispatchTutorialEvent("itemshop_haventgold")) openGoldPage();
  return false;
}

void ItemShop::openGoldPage() {
  // The item shop makes way for the shop's gold page of the screen it was opened on.
  // Removed at once, not faded: the window stack pops it before the shop is pushed.
  IntrusivePtr<ItemShop> keep(this);
  // Set before the removal because onExit takes the score bar away only when closing_ is true. The
  // reference above keeps the shop alive while this method finishes.
  closing_ = true;
  removeFromParent();
  if (GameGS* game = runningGame()) {
    game->menuShop(nullptr, false);
    return;
  }
  if (MapLayer* map = MapLayer::running()) map->cb_shop(nullptr, 1, 1);
}

void ItemShop::cb_info(engine::Ref*, const std::string& name) {
  mlMenuItem* e = entry(name);
  if (!e) return;
  engine::Node* main = e->getChildByPath("conteiner/main");
  engine::Node* info = e->getChildByPath("conteiner/info");
  if (!main || !info) return;
  // The sides are switched from the back's current state, so exactly one of them is visible
  // afterwards.
  const bool showInfo = !info->isVisible();
  info->setVisible(showInfo);
  main->setVisible(!showInfo);
}

void ItemShop::runFly(const std::string& name) {
  mlMenuItem* e = entry(name);
  engine::Node* from = e ? e->getChildByPath("conteiner/main/icon") : nullptr;
  engine::Scene* scene = getScene();
  if (!from || !scene || !engine::FileUtils::getInstance()->isFileExist(kFlyLayout)) return;
  const Size win = engine::Director::getInstance()->getWinSize();
  // The fly layout reads these while it loads, so they are set just before and erased right after,
  // ahead of the null check. On a window 1024 wide, centerx is 512 and right is 1024.
  xmlLoader::macros::set("centerx", toStr(win.width / 2));
  xmlLoader::macros::set("centery", toStr(win.height / 2));
  xmlLoader::macros::set("right", toStr(win.width));
  auto fly = xmlLoader::load_node(kFlyLayout);
  xmlLoader::macros::erase("centerx");
  xmlLoader::macros::erase("centery");
  xmlLoader::macros::erase("right");
  if (!fly) return;
  if (auto* icon = dynamic_cast<engine::Sprite*>(getNodeByPath(fly.ptr(), "icon")))
    if (auto picture = ImageManager::sprite(iconOf(name))) icon->setSpriteFrame(picture->getSpriteFrame());
  // The start is the middle of the card's icon in world coordinates, since the flying node hangs
  // on the scene and not on the card: an 80 by 60 icon gives the local point (40, 30).
  fly->setPosition(from->convertToWorldSpace(Point(from->getContentSize().width / 2, from->getContentSize().height / 2)));
  // Order 1000 draws it above the score bar, which onEnter adds at 999.
  scene->addChild(fly.ptr(), 1000);
  if (auto* ext = dynamic_cast<NodeExt*>(fly.ptr())) ext->runEvent("fly");
}

MenuCallback ItemShop::get_callback_by_description(const std::string& d) {
  if (d == "close") return [this](engine::Ref* s) { cb_close(s); };
  return ScrollMenu::get_callback_by_description(d);
}

bool ItemShop::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name == "resources") {
    loadLayoutSheets(element);
    return true;
  }
  return ScrollMenu::loadXmlEntity(name, element);
}

void ItemShop::cb_close(engine::Ref*) { fadeexit(); }

void ItemShop::fadeenter() { runEvent("appearance"); }

void ItemShop::fadeexit() {
  if (closing_) return;
  closing_ = true;
  // runEvent answers false when the event could not be run; the shop is then removed at once,
  // without a fade.
  if (!runEvent("disappearance")) removeFromParent();
}

void ItemShop::onEnter() {
  const bool first = !entered_;
  entered_ = true;
  ScrollMenu::onEnter();
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // A bar already on the scene is left to its owner. scoreLayer_ is set only for a bar created
  // here, so onExit cannot remove someone else's.
  if (scene && !scene->getChildByName("scorelayer") && !scoreLayer_) {
    if (auto bar = ScoreLayer::create()) {
      scoreLayer_ = IntrusivePtr<engine::Node>(bar.ptr());
      scene->addChild(bar.ptr(), 999, "scorelayer");
    }
  }
  // The appearance plays on the first entry only, not when the shop comes back to the screen
  // later.
  if (first) fadeenter();
}

void ItemShop::onExit() {
  // An exit that is not a closing keeps the bar, and the next onEnter finds it in scoreLayer_ and
  // adds no second one.
  if (scoreLayer_ && closing_) {
    scoreLayer_->removeFromParent();
    scoreLayer_.reset();
  }
  ScrollMenu::onExit();
}
