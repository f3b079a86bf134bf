/*
 * Sells permanent tower levels for gold and keeps the tower entries in step with the saved data. A
 * tap on an entry opens the tower's description card, whose button calls upgradeTower; that checks
 * the last level and leaves the purchase to laboratoryUpgrade. Storing the level and taking the
 * gold each notify the entries, which then read their state again through fetch, so the screen
 * does not update them by hand. When the gold is short, a dialog or the map's shop takes over,
 * depending on useDialog_.
 */
#include "screens/Laboratory2.h"

#include <algorithm>
#include <vector>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "framework/AudioEngine.h"
#include "framework/ImageManager.h"
#include "framework/ScrollMenu.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/xmlLoader.h"
#include "progress/Achievements.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/DialogLayer.h"
#include "screens/LayoutSheets.h"
#include "screens/MapLayer.h"
#include "screens/TowerDescriptionLayer.h"
#include "units/mlTowersInfo.h"

namespace {
// Starts at 2097152 and grows by one per entry, so two entries do not share an id. An entry uses
// its one id in both observer lists.
int g_nextItemObserver = 1 << 21;
}  // namespace

// The caller must rule out the last level first: at level 5 the price of level 6 would be asked
// for while the stored level stayed at 5.
bool laboratoryUpgrade(const std::string& name) {
  auto& ud = UserData::shared();
  auto& score = ScoreCounter::shared();
  const int level = ud.tower_upgradeLevel(name);
  const int price = static_cast<int>(mlTowersInfo::shared().getCostLab(name, static_cast<unsigned>(level + 1)));
  // Gold equal to the price is enough. This test stands before the first change, so a refusal
  // leaves nothing to undo.
  if (score.getMoney(currency::kGold) < price) return false;
  ud.tower_upgradeLevel(name, std::min(level + 1, 5));
  score.subMoney(currency::kGold, price, true, "laboratory:" + name);
  Achievements::shared().process("lab_buyupgrade", 1);
  AudioEngine::shared().playEffect(kSoundLabUpgrade, false, 0);
  ud.save();
  return true;
}

// ---- item ----------------------------------------------------------------------------------

IntrusivePtr<LaboratoryTowerItem> LaboratoryTowerItem::create() {
  auto item = make_intrusive<LaboratoryTowerItem>();
  if (!item->init()) return {};
  return item;
}

// The name is not known yet, since the screen sets it after loading. The observers therefore read
// getName() when they are called, not here.
bool LaboratoryTowerItem::init() {
  if (!mlMenuItem::init()) return false;
  observerId_ = g_nextItemObserver++;
  UserData::shared().towerUpgraded.add(observerId_, [this](const std::string& tower) {
    if (tower == getName()) fetch();
  });
  // The upgrade badge depends on the gold too, which changes after the level is stored.
  ScoreCounter::shared().observer(currency::kGold).add(observerId_, [this](int) { fetch(); });
  return true;
}

// Both observers hold a bare pointer to this entry, so they must be gone before it is destroyed.
LaboratoryTowerItem::~LaboratoryTowerItem() {
  UserData::shared().towerUpgraded.remove(observerId_);
  ScoreCounter::shared().observer(currency::kGold).remove(observerId_);
}

void LaboratoryTowerItem::onEnter() {
  mlMenuItem::onEnter();
  fetch();
}

void LaboratoryTowerItem::fetch() {
  const std::string name = getName();
  const int level = UserData::shared().tower_upgradeLevel(name);
  const int price = static_cast<int>(mlTowersInfo::shared().getCostLab(name, static_cast<unsigned>(level + 1)));
  const int gold = ScoreCounter::shared().getMoney(currency::kGold);
  const ParamCollection& p = getParamCollection();
  if (auto* icon = dynamic_cast<engine::Sprite*>(getChildByPath(p.get("pathto_icon", "icon")))) {
    // Level 0 borrows the picture of level 1. If the layout names no picture for the level, the
    // icon keeps the one it has.
    const std::string image = p.get("levelimage" + toStr(std::max(level, 1)), "");
    if (!image.empty())
      if (auto frame = ImageManager::shared().spriteFrame(image)) icon->setSpriteFrame(frame);
  }
  if (auto* text = dynamic_cast<Text*>(getChildByPath(p.get("pathto_level", "level")))) text->setString(toStr(level));
  if (auto n = getChildByPath(p.get("pathto_iconupgrade", "iconupgrade")))
    n->setVisible(gold >= price && level >= 1 && level < mlTowersInfo::shared().getLabMaxLevel(name));
  // The two badges exclude each other: level 0 shows buy whatever the gold, while the upgrade
  // badge needs level 1 or more, a level left to buy and enough gold. With 300 gold and a price of
  // 300 it shows.
  if (auto n = getChildByPath(p.get("pathto_iconbuy", "iconbuy"))) n->setVisible(level == 0);
}

// ---- screen --------------------------------------------------------------------------------

IntrusivePtr<Laboratory2> Laboratory2::create() {
  auto layer = make_intrusive<Laboratory2>();
  if (!layer->init()) return {};
  return layer;
}

bool Laboratory2::init() {
  if (!LayerExt::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  // Properties are booked before the layout is loaded, so that the load can already use them; the
  // items come after it, because they need the scroll node it creates.
  bookScreenProperties();
  NodeExt::load(kLayout);
  setDisapparanceOnBackButton();
  buildItems();
  return true;
}

bool Laboratory2::setProperty(int id, const std::string& value) {
  if (id == kPropertyUseDialog) return setProperty(std::string("usedialog"), value);
  return LayerExt::setProperty(id, value);
}

bool Laboratory2::setProperty(const std::string& name, const std::string& value) {
  if (name == "usedialog") {
    // Both the layout and the configuration must agree; either one alone leaves the dialogs off.
    useDialog_ = strTo<bool>(value) && strTo<bool>(Config::get("useDialogs"));
    return true;
  }
  return LayerExt::setProperty(name, value);
}

void Laboratory2::buildItems() {
  scroll_ = getChildByPath(getParamCollection().get("pathto_scroll", "scroll"));
  if (!scroll_) return;
  // The scroll node need not be a ScrollMenu. With a plain node the entries become ordinary
  // children, are not aligned here, and item() finds them by child name.
  auto* menu = dynamic_cast<ScrollMenu*>(scroll_);
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  auto* files = engine::FileUtils::getInstance();
  for (const auto& name : towers) {
    // A tower without a file of its own uses the common item layout.
    std::string file = kItemsFolder + name + ".xml";
    if (!files->isFileExist(file)) file = std::string(kItemsFolder) + "default.xml";
    xmlLoader::macros::set("towername", name);
    // This is the level at loading time. Later changes reach the entry through fetch, not through
    // the macro.
    xmlLoader::macros::set("towerlevel", toStr(UserData::shared().tower_upgradeLevel(name)));
    xmlLoader::bookDirectory(this);
    auto item = xmlLoader::load_node<LaboratoryTowerItem>(file);
    xmlLoader::unbookDirectory(this);
    xmlLoader::macros::erase("towername");
    xmlLoader::macros::erase("towerlevel");
    if (!item) continue;
    item->setName(name);
    item->setCallback([this, name](engine::Ref*) { showDescription(name); });
    if (menu)
      menu->addItem(item.ptr());
    else
      scroll_->addChild(item.ptr());
    // Must follow setName, because fetch looks up level and price under the entry's name.
    item->fetch();
  }
  if (menu) menu->align(menu->getAlignedColums() > 0 ? menu->getAlignedColums() : 3);
}

LaboratoryTowerItem* Laboratory2::item(const std::string& name) {
  if (auto* menu = dynamic_cast<ScrollMenu*>(scroll_)) return dynamic_cast<LaboratoryTowerItem*>(menu->getItemByName(name));
  return scroll_ ? dynamic_cast<LaboratoryTowerItem*>(scroll_->getChildByName(name)) : nullptr;
}

bool Laboratory2::upgradeTower(const std::string& name) {
  // Read before the purchase; it also picks the dialog below, where level 0 means the tower is
  // still to be unlocked and a higher level that it is to be upgraded.
  const int level = UserData::shared().tower_upgradeLevel(name);
  // The tower's last level is the end: nothing more to buy (a price would still be taken).
  if (level >= mlTowersInfo::shared().getLabMaxLevel(name)) return false;
  if (laboratoryUpgrade(name)) {
    runEvent("upgraded");
    return true;
  }
  if (useDialog_) {
    DialogLayer::showForShop(level == 0 ? "ini/dialogs/towerunlock.xml" : "ini/dialogs/towerupgrade.xml", 1, 1);
    return false;
  }
  // Without dialogs the map is asked to open the shop. If there is no map, or it declines, this
  // screen closes.
  MapLayer* map = MapLayer::running();
  if (!map || !map->openShopFromLaboratory()) {
    disappearance();
    return true;
  }
  return false;
}

void Laboratory2::showDescription(const std::string& name) {
  IntrusivePtr<Laboratory2> keep(this);
  // The counted reference in the callback keeps the screen alive for as long as the card may call
  // it.
  auto card = TowerDescriptionLayer::create(name, [keep, name] { return keep->upgradeTower(name); });
  if (!card) {
    // Without the card (switched off) a tap buys the next level at once.
    upgradeTower(name);
    return;
  }
  if (auto* scene = getSmartScene()) scene->pushLayer(card.ptr(), true);
  dispatchTutorialEvent("lab_clickupgrade");
}
