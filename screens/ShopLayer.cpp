/*
 * Fills a scrolling list with up to three entries and pays out what they promise. init() reads the
 * product table first, since buildEntry() takes its amounts from it, and each entry calls
 * request() with its own name. A gift is paid there at once; a video offer goes through
 * show_video() and is paid in show_video_finished(). waiting_ allows one video at a time, and
 * closing_ lets the window leave once.
 */
#include "screens/ShopLayer.h"

#include <algorithm>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "framework/ImageManager.h"
#include "framework/Language.h"
#include "framework/Text.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/LayoutSheets.h"
#include "screens/ListLayout.h"
#include "screens/MapLayer.h"
#include "services/AdsPlugin.h"
#include "services/ServiceLocator.h"

namespace {
// Maps a gift's name to its currency; -1 marks a name that is no gift, which request() refuses.
int giftKind(const std::string& name) {
  if (name == "gift_gear") return currency::kGears;
  if (name == "gift_gold") return currency::kGold;
  if (name == "gift_fuel") return currency::kFuel;
  return -1;
}

// A video offer whose product is 0 or missing pays 10.
int videoAmount(int value) { return value == 0 ? 10 : value; }
}  // namespace

void tellWhenNoRewardedVideo() {
  if (ServiceLocator::getAds()->hasRewardedVideo()) return;
  if (auto* app = engine::Application::getInstance()) app->messageBox("No ads available. Please try again later.", "");
}

IntrusivePtr<ShopLayer> ShopLayer::create(bool freeFuel, bool freeGold, bool flag, bool keepOpen) {
  auto shop = make_intrusive<ShopLayer>();
  if (!shop->init(freeFuel, freeGold, flag, keepOpen)) return {};
  return shop;
}

bool ShopLayer::init(bool freeFuel, bool freeGold, bool, bool keepOpen) {
  if (!ScrollMenu::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  setName("shop");
  keepOpen_ = keepOpen;

  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, kProducts);
  // Node types other than elements, such as comments, are skipped; an element without a value
  // counts as 0, and of two with the same name the later one wins.
  for (auto e : doc.document_element().children())
    if (e.type() == pugi::node_element) products_[e.attribute("name").as_string()] = e.attribute("value").as_int(0);

  NodeExt::load(kLayout);
  placeListUnderBackdrop(*this, kVisibleHeight);

  // The gift comes first in the list, then fuel, then gold. buildEntry() returns empty for an
  // entry without a file, and the list simply goes without it.
  const std::string gift = UserData::shared().get_string("shopgift", "");
  if (!gift.empty())
    if (auto e = buildEntry(gift)) addItem(e.ptr());
  if (freeFuel && strTo<bool>(Config::get("useFuel")))
    if (auto e = buildEntry("free_fuel")) addItem(e.ptr());
  if (freeGold && strTo<bool>(Config::get("useFreeGold")))
    if (auto e = buildEntry("free_gold")) addItem(e.ptr());
  align(1);

  if (auto* closeButton = dynamic_cast<mlMenuItem*>(getChildByPath("menu/close")))
    closeButton->setCallback([this](engine::Ref* s) { close(s); });
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event*) {
    if (code == engine::EventKeyboard::KeyCode::KEY_BACK) fadeexit();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

  // Only prepared here; show_video() puts it on the scene while a video is running.
  blockLayer_ = LayerExt::create();
  if (blockLayer_) {
    if (auto icon = ImageManager::sprite("images/loading.pvr.ccz")) {
      const Size win = engine::Director::getInstance()->getWinSize();
      icon->setPosition(Point(win.width / 2, win.height / 2));
      blockLayer_->addChild(icon.ptr());
    }
  }
  ServiceLocator::getAnalytics()->trackScreen("ShopLayer");
  return true;
}

bool ShopLayer::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name == "resources") {
    loadLayoutSheets(element);
    return true;
  }
  return ScrollMenu::loadXmlEntity(name, element);
}

int ShopLayer::product(const std::string& name) const {
  auto it = products_.find(name);
  return it == products_.end() ? 0 : it->second;
}

IntrusivePtr<mlMenuItem> ShopLayer::buildEntry(const std::string& name) {
  const std::string file = "ini/shop/" + name + ".xml";
  if (!engine::FileUtils::getInstance()->isFileExist(file)) return {};
  // The entry's texts: its caption and what it pays.
  const int amount = name.compare(0, 5, "free_") == 0 ? videoAmount(product(name)) : product(name);
  auto entry = xmlLoader::load_node<mlMenuItem>(file);
  if (!entry) return {};
  entry->setName(name);
  auto set = [&entry](const char* path, const std::string& text) {
    // A layout may leave out either label; the cast then gives null and the text is dropped.
    if (auto* label = dynamic_cast<Text*>(getNodeByPath(entry.ptr(), path))) label->setString(text);
  };
  set("shopitem_caption", Language::shared().string(name + "_caption"));
  set("shopitem_cost", "+" + toStr(amount));
  entry->setCallback([this, name](engine::Ref* s) { request(s, name); });
  return entry;
}

void ShopLayer::request(engine::Ref* sender, const std::string& name) {
  if (name == "free_gold") {
    if (strTo<bool>(Config::get("freeGoldAsVideo")))
      show_video(sender, false);
    else
      AdsPlugin::shared().showOfferWall();
    return;
  }
  if (name == "free_fuel") {
    show_video(sender, true);
    return;
  }
  auto& ud = UserData::shared();
  const int kind = giftKind(name);
  // Only the pending gift pays, and once.
  if (kind < 0 || ud.get_string("shopgift", "") != name) return;
  ScoreCounter::shared().addMoney(kind, product(name), true);
  ud.write_string("shopgift", "");
  ud.save();
  dispatchTutorialEvent("shop_getgift");
  if (mlMenuItem* e = entry(name)) {
    e->setVisible(false);
    e->setEnabled(false);
  }
  if (!keepOpen_) fadeexit();
}

void ShopLayer::show_video(engine::Ref*, bool fuel) {
  // A second press while a video is pending would start another one and could pay twice.
  if (waiting_) return;
  waiting_ = true;
  engine::Audio::getInstance()->pauseBackgroundMusic();
  engine::Audio::getInstance()->pauseAllEffects();
  // Added to the scene, not to the shop, with a high z-order so that it lies over the other nodes;
  // the parent check avoids adding it twice.
  if (blockLayer_ && !blockLayer_->getParent())
    if (engine::Scene* scene = getScene()) scene->addChild(blockLayer_.ptr(), 10000);
  // The callback holds a reference, so the shop still exists when the result comes, even if it was
  // closed meanwhile.
  IntrusivePtr<ShopLayer> self(this);
  ServiceLocator::getAds()->showRewardedVideo([self, fuel](bool success) { self->show_video_finished(success, fuel); });
}

void ShopLayer::show_video_finished(bool success, bool fuel) {
  // The lock, the sound and the cover are restored before the result is looked at, so a failed
  // video leaves the shop usable too.
  waiting_ = false;
  engine::Audio::getInstance()->resumeBackgroundMusic();
  engine::Audio::getInstance()->resumeAllEffects();
  if (blockLayer_) blockLayer_->removeFromParent();
  auto* app = engine::Application::getInstance();
  if (!success) {
    tellWhenNoRewardedVideo();
    return;
  }
  auto& score = ScoreCounter::shared();
  if (!fuel) {
    score.addMoney(currency::kGold, videoAmount(product("free_gold")), true);
  } else {
    const int balance = score.getMoney(currency::kFuel);
    const int capacity = ScoreByTime::shared().getMaxValue();
    if (balance >= capacity) {
      const std::string text = Language::shared().string("fuel_not_incremented");
      if (!text.empty() && app) app->messageBox(text, "");
    }
    const int amount = videoAmount(product("free_fuel"));
    // Fills up to the capacity but takes nothing away. With capacity 10 and amount 5, a balance of
    // 8 becomes 10, and a balance of 12 stays 12 because max() keeps it. The sum is made in long
    // long so that it cannot overflow int.
    const long long next = std::max<long long>(balance, std::min<long long>(static_cast<long long>(balance) + amount, capacity));
    score.setMoney(currency::kFuel, static_cast<int>(next), true);
  }
  UserData::shared().save();
  AdsPlugin::shared().cacheVideo();
}

MenuCallback ShopLayer::get_callback_by_description(const std::string& d) {
  if (d == "close") return [this](engine::Ref* s) { close(s); };
  return ScrollMenu::get_callback_by_description(d);
}

void ShopLayer::close(engine::Ref*) { fadeexit(); }

void ShopLayer::fadeenter() { runEvent("appearance"); }

void ShopLayer::fadeexit() {
  if (closing_) return;
  closing_ = true;
  // Without a "disappearance" event in the layout the window is removed at once; with one, the
  // removal is left to that event.
  if (!runEvent("disappearance")) removeFromParent();
}

void ShopLayer::onEnter() {
  // A node can enter a scene more than once; the opening event belongs to the first time only.
  const bool first = !entered_;
  entered_ = true;
  ScrollMenu::onEnter();
  if (first) fadeenter();
}
