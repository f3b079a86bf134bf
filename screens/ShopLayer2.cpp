/*
 * Runs a tabbed shop that sells bonus items for gold, pays rewarded videos and hands over a
 * pending gift. Buttons reach it as strings such as "item:" plus a name, which
 * get_callback_by_description() turns into calls of purchaseItem(), video() or gift(). Video and
 * gift amounts come from the shared Dispatcher, prices from bonusItems_, and balances and item
 * counts from the global score and user data. init() loads the items before the layout, because
 * the layout's texts use their costs as macros.
 */
#include "screens/ShopLayer2.h"

#include <algorithm>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "framework/AudioEngine.h"
#include "framework/Language.h"
#include "framework/ParamCollection.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/DialogLayer.h"
#include "screens/LayoutSheets.h"
#include "screens/MapLayer.h"
#include "screens/ScoreLayer.h"
#include "screens/ShopLayer.h"
#include "services/PlatformAgent.h"
#include "services/ServiceLocator.h"

inline constexpr const char* kSoundShopPurchase = "##sound_shoppurchase##";

namespace {

// The names are those after "video:" in a button's description; -1 makes video() ignore the press.
int kindOfVideo(const std::string& name) {
  if (name == "gold") return currency::kGold;
  if (name == "fuel") return currency::kFuel;
  if (name == "gear") return currency::kGears;
  if (name == "ticket") return currency::kTickets;
  return -1;
}

int kindOfGift(const std::string& name) {
  if (name == "gift_gold") return currency::kGold;
  if (name == "gift_fuel") return currency::kFuel;
  if (name == "gift_gear") return currency::kGears;
  if (name == "gift_ticket") return currency::kTickets;
  return -1;
}

}  // namespace

// ---- products --------------------------------------------------------------------------------

void ShopLayer2::Dispatcher::onCreate() {
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, "ini/shop/default_params.xml");
  for (auto e : doc.document_element().children())
    if (e.type() == pugi::node_element) products[e.attribute("name").as_string()] = e.attribute("value").as_int(0);
}

int ShopLayer2::Dispatcher::value(const std::string& product) const {
  auto it = products.find(product);
  return it == products.end() ? 0 : it->second;
}

// Maps each item's name to its cost in gold and its "default" attribute, which the rest of the
// class uses as the item's index in the user data. The items lie one level deeper than in the
// product table, inside the first child of the root.
std::map<std::string, std::pair<int, int>> ShopLayer2::loadBonusItems() {
  std::map<std::string, std::pair<int, int>> items;
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, "ini/bonusitems.xml");
  for (auto e : doc.document_element().first_child().children())
    if (e.type() == pugi::node_element)
      items[e.name()] = {e.attribute("cost").as_int(0), e.attribute("default").as_int(0)};
  return items;
}

// ---- opening -------------------------------------------------------------------------------

IntrusivePtr<ShopLayer2> ShopLayer2::create(int index, int tab) {
  auto layer = make_intrusive<ShopLayer2>();
  if (!layer->init(index, tab)) return {};
  return layer;
}

MenuCallback ShopLayer2::dispatch_query(const std::string& description) {
  // A null callback means the description is not for this shop: it has to start with "shop:" and
  // its shop value has to be 2.
  if (description.compare(0, 5, "shop:") != 0) return nullptr;
  ParamCollection params(description);
  if (strTo<int>(params.get("shop", "0")) != 2) return nullptr;
  const int index = strTo<int>(params.get("index", "0"));
  const int tab = strTo<int>(params.get("tab", "0"));
  return [index, tab](engine::Ref*) {
    auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene());
    if (!scene) return;
    // A shop that is already open only changes its tab, and index is ignored. The cast is needed
    // because ShopLayer also takes the name "shop".
    if (auto* open = dynamic_cast<ShopLayer2*>(scene->getChildByName("shop"))) {
      open->openTab(tab);
      return;
    }
    auto shop = create(index, tab);
    if (!shop) return;
    scene->pushLayer(shop.ptr(), true);
    dispatchTutorialEvent(index == 1 ? "map_openshop" : "level_openshop");
  };
}

bool ShopLayer2::init(int index, int tab) {
  if (!LayerExt::init()) return false;
  const std::string file = "ini/shop2/layer" + toStr(index) + ".xml";
  if (!engine::FileUtils::getInstance()->isFileExist(file)) return false;
  setName("shop");
  initBlockLayer("images/loading.pvr.ccz");
  setDisapparanceOnBackButton();

  bonusItems_ = loadBonusItems();
  // Remembers each macro set for this layout so that all of them can be erased after the load;
  // macros are global and would otherwise reach other layouts.
  std::vector<std::string> macros;
  for (const auto& [name, item] : bonusItems_) {
    xmlLoader::macros::set(name + "_cost", toStr(item.first));
    macros.push_back(name + "_cost");
  }
  const std::string pending = UserData::shared().get_string("shopgift", "");
  // For a pending gift_gold this sets "gift_gold_actived", by which the layout can tell which gift
  // to show.
  xmlLoader::macros::set(pending + "_actived", toStr(!pending.empty()));
  macros.push_back(pending + "_actived");
  xmlLoader::macros::set("internet_enabled", toStr(requestInternetConnectionStatus()));
  macros.push_back("internet_enabled");
  bookScreenProperties();
  NodeExt::load(file);
  for (const auto& m : macros) xmlLoader::macros::erase(m);

  // Both calls work on what the layout created, its tab nodes and its events, so they have to
  // follow the load.
  setBonusesCount();
  openTab(tab);
  ServiceLocator::getAnalytics()->trackScreen("ShopLayer2");
  return true;
}

bool ShopLayer2::setProperty(int id, const std::string& value) {
  if (id == kPropertyUseDialog) return setProperty(std::string("usedialog"), value);
  return LayerExt::setProperty(id, value);
}

bool ShopLayer2::setProperty(const std::string& name, const std::string& value) {
  if (name == "usedialog" || name == "useDialog") {
    // The layout can ask for the dialog, but the configuration has the last word: both must be
    // true.
    useDialog_ = strTo<bool>(value) && strTo<bool>(Config::get("useDialogs"));
    return true;
  }
  return LayerExt::setProperty(name, value);
}

void ShopLayer2::onEnter() {
  LayerExt::onEnter();
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // A bar is added only when the scene has none, and scoreLayer_ is set only then. onExit() thus
  // removes the shop's own bar and leaves one that belongs to the scene.
  if (scene && !scene->getChildByName("scorelayer")) {
    if (auto bar = ScoreLayer::create()) {
      scoreLayer_ = IntrusivePtr<engine::Node>(bar.ptr());
      scene->addChild(bar.ptr(), 999);
    }
  }
}

void ShopLayer2::onExit() {
  if (scoreLayer_) {
    scoreLayer_->removeFromParent();
    scoreLayer_.reset();
  }
  LayerExt::onExit();
}

void ShopLayer2::openTab(int tab) {
  tab_ = tab;
  // Tabs are layout events: tab 2 runs "showtab2".
  runEvent("showtab" + toStr(tab));
}

// ---- offers ----------------------------------------------------------------------------------

int ShopLayer2::getBonusCount(const std::string& name) const {
  auto it = bonusItems_.find(name);
  // The count is looked up by the item's index, not by its name; an unknown item counts as 0.
  return it == bonusItems_.end() ? 0 : UserData::shared().bonusitem_count(it->second.second);
}

void ShopLayer2::setBonusesCount() {
  // Tabs are numbered from 1 without gaps, as the first missing number ends the loop: with tab1,
  // tab2 and tab4, the last would not be updated. An item shows its count only if it names a label
  // in "pathto_count".
  for (int i = 1;; ++i) {
    engine::Node* tab = getChildByPath("tab" + toStr(i));
    if (!tab) break;
    for (engine::Node* child : tab->getChildren()) {
      auto* item = dynamic_cast<mlMenuItem*>(child);
      if (!item) continue;
      const std::string path = item->getParamCollection().get("pathto_count", "");
      if (auto* text = dynamic_cast<Text*>(path.empty() ? nullptr : item->getChildByPath(path)))
        text->setString("x" + toStr(getBonusCount(item->getName())));
    }
  }
}

void ShopLayer2::video(const std::string& name, LayerExt* layer) {
  const int kind = kindOfVideo(name);
  if (kind < 0) return;
  // Keeps the layer alive until the video ends, since videoResult() still has to take the block
  // layer off it. A null layer is allowed, and then nothing is blocked.
  IntrusivePtr<LayerExt> keep(layer);
  if (layer) layer->pushBlockLayer(true, 10);
  ServiceLocator::getAds()->showRewardedVideo([kind, keep](bool success) { videoResult(success, kind, keep.ptr()); });
}

void ShopLayer2::videoResult(bool success, int kind, LayerExt* layer) {
  // Matches the push in video() and comes before any return, so the layer is released after a
  // failed video as well.
  if (layer) layer->popBlockLayer();
  const char* product = kind == currency::kFuel    ? "free_fuel"
                        : kind == currency::kGears ? "free_gear"
                        : kind == currency::kTickets ? "free_ticket"
                                                     : "free_gold";
  if (!success) {
    tellWhenNoRewardedVideo();
    return;
  }
  int amount = Dispatcher::shared().value(product);
  if (amount == 0) amount = 10;
  auto& score = ScoreCounter::shared();
  if (kind == currency::kFuel) {
    const int balance = score.getMoney(kind);
    // Cuts the reward to the room left under the maximum. With balance 8, reward 5 and maximum 10
    // it is min(13, 10) - 8 = 2; with balance 12 it is 10 - 12 = -2, which the next line turns
    // into 0 so that no fuel is taken away.
    amount = std::min(balance + amount, ScoreByTime::shared().getMaxValue()) - balance;
    if (amount < 1) amount = 0;
  }
  score.addMoney(kind, amount, true);
  // Only full fuel leads here, because a product of 0 was already replaced by 10 above.
  if (amount == 0) {
    const std::string text = Language::shared().string("fuel_not_incremented");
    if (!text.empty())
      if (auto* app = engine::Application::getInstance()) app->messageBox(text, "");
  }
  UserData::shared().save();
}

void ShopLayer2::purchaseItem(const std::string& name) {
  auto it = bonusItems_.find(name);
  if (it == bonusItems_.end()) return;
  const auto [cost, index] = it->second;
  auto& score = ScoreCounter::shared();
  // Gold equal to the cost is enough: 50 buys an item for 50.
  if (score.getMoney(currency::kGold) >= cost) {
    UserData::shared().bonusitem_add(index, 1);
    // Reads the counts back from the user data, so it has to come after the item was added.
    setBonusesCount();
    score.subMoney(currency::kGold, cost, true, "itemshop." + name);
    AudioEngine::shared().playEffect(kSoundShopPurchase, false, 0);
    UserData::shared().save();
    runEvent("bonusitem_purchased_" + name);
    return;
  }
  // Too little gold leads to tab 1, either directly or, when dialogs are on, after the player
  // agrees.
  if (!useDialog_) {
    openTab(1);
    return;
  }
  // The dialog's answer comes later, so the callback holds the shop itself.
  IntrusivePtr<ShopLayer2> self(this);
  DialogLayer::createAndRun("ini/dialogs/shop_gold.xml", [self](bool yes) {
    if (yes) self->openTab(1);
  });
}

void ShopLayer2::gift(const std::string& name) {
  auto& ud = UserData::shared();
  const int kind = kindOfGift(name);
  // Only the pending gift pays, once: the button may still be on screen after it was taken.
  if (kind >= 0 && ud.get_string("shopgift", "") == name) {
    ScoreCounter::shared().addMoney(kind, Dispatcher::shared().value(name), true);
    ud.write_string("shopgift", "");
    ud.save();
  }
  xmlLoader::macros::set(name + "_actived", "no");
  // The window closes whether or not the gift was paid.
  disappearance();
}

MenuCallback ShopLayer2::get_callback_by_description(const std::string& d) {
  // Returns what follows the prefix, or an empty string when the prefix is absent. A bare "item:"
  // is therefore empty too and goes on to the base class.
  auto after = [&d](const char* prefix) -> std::string {
    const std::string p = prefix;
    return d.compare(0, p.size(), p) == 0 ? d.substr(p.size()) : std::string();
  };
  if (auto name = after("video:"); !name.empty()) return [this, name](engine::Ref*) { video(name, this); };
  if (auto name = after("item:"); !name.empty()) return [this, name](engine::Ref*) { purchaseItem(name); };
  if (auto name = after("gift:"); !name.empty()) return [this, name](engine::Ref*) { gift(name); };
  return LayerExt::get_callback_by_description(d);
}
