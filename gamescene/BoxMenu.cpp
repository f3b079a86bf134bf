/*
 * Runs the in-level box of bonus items, from choosing an item to dropping it on the map and paying
 * for it from the saved counts. A state machine with close, open and wait states drives it: button
 * callbacks and touches send events, and the state callbacks run the layout's event lists and
 * notify the tutorials. Slots count from 1 and tie together the layout's "itemN" buttons, the
 * names read from the bonus item file and the saved counts. The chosen slot lives in selected_,
 * which entering the open state resets, so pressItem sets it between two events.
 */
#include "gamescene/BoxMenu.h"

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/Label.h"
#include "framework/Language.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "gamescene/GameGS.h"
#include "progress/UserData.h"
#include "screens/DialogLayer.h"
#include "screens/LayoutSheets.h"
#include "screens/ItemShop.h"
#include "gamescene/TutorialManager.h"
#include "screens/ShopLayer2.h"

namespace {
constexpr const char* kItemsFile = "ini/bonusitems.xml";
constexpr unsigned kMaxSlots = 9;
constexpr float kDescriptionDelay = 0.5f;
enum Event { kEventOpen = 0, kEventClose = 1, kEventWait = 2, kEventBack = 3 };
}  // namespace

// Gives the starting bonus items once per saved game. The flag reads as true when absent, so a new
// save gets the items, and it is then written as false and saved together with them.
void checkDefaultBonusesItems() {
  UserData& ud = UserData::shared();
  if (!ud.get<bool>("bonusitemdefaultgetted", true)) return;
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, kItemsFile);
  for (pugi::xml_node item = doc.first_child().first_child().first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element) continue;
    const int slot = item.attribute("default").as_int(0);
    pugi::xml_attribute init = item.attribute("initcount");
    // Without "initcount" the slot number doubles as the amount: default="3" alone adds three of
    // item 3, while initcount="0" adds none.
    ud.bonusitem_add(slot, init ? init.as_int(0) : slot);
  }
  ud.write<bool>("bonusitemdefaultgetted", false);
  ud.save();
}

IntrusivePtr<BoxMenu> BoxMenu::create(const std::string& file) {
  auto box = make_intrusive<BoxMenu>();
  if (!box->init(file)) return nullptr;
  return box;
}

bool BoxMenu::init(const std::string& file) {
  if (!engine::Menu::init() || !NodeExt::init()) return false;
  setName("boxmenu");
  init_machine();
  // Booked before the layout loads, because the layout's "usedialog" reaches setProperty by its
  // booked id.
  bookScreenProperties();
  NodeExt::load(file);
  initBonusItems();
  // Stops at the first missing name, which keeps items_[slot - 1] equal to "item<slot>". With
  // item1, item2 and item4 in the layout, only the first two are registered.
  for (unsigned slot = 1; slot <= kMaxSlots; ++slot) {
    auto* item = dynamic_cast<mlMenuItem*>(getChildByName("item" + std::to_string(slot)));
    if (!item) break;
    items_.push_back(item);
    const int key = static_cast<int>(getId() & 0x7fffffff);
    item->observerSelected.add(key, [this, slot](mlMenuItem*) { startTimerDesc(static_cast<int>(slot)); });
    item->observerUnselected.add(key, [this, slot](mlMenuItem*) { stopTimerDesc(static_cast<int>(slot)); });
  }
  scheduleUpdate();
  displayCountItems();
  alwaysOpen_ = strTo<bool>(params_.get("alwaysopen", "false"));
  // Opening comes last, once the buttons, names and counts it relies on are in place.
  if (strTo<bool>(params_.get("openonstart", "false"))) send(kEventOpen);
  return true;
}

void BoxMenu::init_machine() {
  FiniteState::State& close = machine_.add_state(kClose);
  close.set_string_name("close");
  FiniteState::State& open = machine_.add_state(kOpen);
  open.set_string_name("open");
  FiniteState::State& wait = machine_.add_state(kWait);
  wait.set_string_name("wait");
  for (int e : {kEventOpen, kEventClose, kEventWait, kEventBack}) machine_.add_event(e);
  // Wait can be entered only from open, and "back" leads only from wait to open. An item can
  // therefore be chosen only in an opened box.
  close.add_transition(kEventOpen, kOpen);
  open.add_transition(kEventClose, kClose);
  open.add_transition(kEventWait, kWait);
  wait.add_transition(kEventClose, kClose);
  wait.add_transition(kEventBack, kOpen);
  close.add_onActivateCallBack([this] { callback_close(); });
  close.add_onDeactivateCallBack([this] { close_deactivate(); });
  open.add_onActivateCallBack([this] { callback_open(); });
  wait.add_onActivateCallBack([this] { callback_wait(); });
  machine_.start(kClose);
}

void BoxMenu::callback_close() {
  runEvent("close");
  TutorialManager::shared().dispatch("boxmenu_did_close");
}

// Open is the only way out of close, so this marks the box really opening. Returning from wait to
// open runs callback_open alone.
void BoxMenu::close_deactivate() {
  if (GameGS* scene = GameGS::getInstance()) scene->onBoxMenuOpened();
  runEvent("open");
  TutorialManager::shared().dispatch("boxmenu_did_open");
}

// Runs on each entry to open, also after a drop or a cancelled choice, and forgets the chosen
// item.
void BoxMenu::callback_open() {
  runEvent("open2");
  selected_ = 0;
}

void BoxMenu::callback_wait() { runEvent("item" + std::to_string(selected_)); }

void BoxMenu::send(int event) {
  machine_.push_event(event);
  machine_.process();
}

int BoxMenu::getState() const {
  const FiniteState::State* s = machine_.current_state();
  return s ? s->get_name() : -1;
}

void BoxMenu::initBonusItems() {
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, kItemsFile);
  pugi::xml_node list = doc.first_child().first_child();
  std::size_t count = 0;
  for (pugi::xml_node item = list.first_child(); item; item = item.next_sibling())
    if (item.type() == pugi::node_element) ++count;
  // Sized by the number of elements, so a slot must lie in 1..count. With three items whose slots
  // are 1, 2 and 5, the last is logged and skipped and names_[2] stays empty; of two items with
  // the same slot, the later one wins.
  names_.assign(count, std::string());
  for (pugi::xml_node item = list.first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element) continue;
    const int slot = item.attribute("default").as_int(0);
    if (slot < 1 || static_cast<std::size_t>(slot) > count) {
      log_once("%s: bonus item %s has slot %d outside 1..%zu", kItemsFile, item.name(), slot, count);
      continue;
    }
    names_[static_cast<std::size_t>(slot - 1)] = item.name();
  }
}

mlMenuItem* BoxMenu::getItem(unsigned slot) const {
  return slot >= 1 && slot <= items_.size() ? items_[slot - 1] : nullptr;
}

void BoxMenu::displayCountItems() {
  for (unsigned slot = 1; slot <= names_.size(); ++slot) {
    if (names_[slot - 1].empty()) continue;
    mlMenuItem* item = getItem(slot);
    if (!item) continue;
    const int count = UserData::shared().bonusitem_count(static_cast<int>(slot));
    auto* label = dynamic_cast<engine::Label*>(item->getChildByName("count"));
    // With dialogs on, an empty slot stays enabled and shows "+", since pressing it leads to the
    // shop dialog. With dialogs off it is disabled and shows 0.
    if (useDialog_) {
      item->setEnabled(true);
      if (label) label->setString(count < 1 ? "+" : toStr<int>(count));
    } else {
      item->setEnabled(count > 0);
      if (label) label->setString(toStr<int>(count));
    }
  }
}

void BoxMenu::startTimerDesc(int slot) {
  descSlot_ = slot;
  descTimer_ = 0;
  if (slot < 1 || static_cast<std::size_t>(slot) > names_.size()) return;
  const std::string& name = names_[static_cast<std::size_t>(slot - 1)];
  engine::Node* desc = getChildByName("desc");
  if (!desc) return;
  if (auto* text = dynamic_cast<engine::Label*>(desc->getChildByName("desc")))
    text->setString(Language::shared().string(name + "_desc"));
  if (auto* text = dynamic_cast<engine::Label*>(desc->getChildByName("name")))
    text->setString(Language::shared().string(name + "_name"));
}

// Clearing the slot also cancels a description still waiting for its delay; "desc_hide" runs even
// if nothing was shown yet.
void BoxMenu::stopTimerDesc(int) {
  descSlot_ = 0;
  runEvent("desc_hide");
}

void BoxMenu::update(float dt) {
  if (descSlot_ == 0) return;
  descTimer_ += dt;
  // Zeroing the slot makes "desc_show" run once per press. With frames of 0.25 s the sum reaches
  // 0.25, 0.5 and 0.75, so it shows on the third frame.
  if (descTimer_ > kDescriptionDelay) {
    runEvent("desc_show");
    descSlot_ = 0;
  }
}

void BoxMenu::onEnter() {
  engine::Menu::onEnter();
  // Counts may have changed while the box was off the scene.
  displayCountItems();
}

// Returning false leaves the touch unclaimed by the box. Buttons take precedence in each state, so
// in wait a touch on another item changes the choice instead of dropping the current one.
bool BoxMenu::onTouchBegan(engine::Touch* touch, engine::Event* event) {
  const bool onButton = getItemForTouch(touch) != nullptr;
  switch (getState()) {
    case kClose:
      waiting_ = false;
      if (!onButton) return false;
      if (GameGS* scene = GameGS::getInstance()) scene->onClickBoxMenu();
      return engine::Menu::onTouchBegan(touch, event);
    case kOpen:
      if (onButton) return engine::Menu::onTouchBegan(touch, event);
      if (strTo<bool>(params_.get("autoclose", "false"))) send(kEventClose);
      return false;
    case kWait: {
      if (onButton) return engine::Menu::onTouchBegan(touch, event);
      if (!createItem(touch->getLocation())) {
        if (GameGS* scene = GameGS::getInstance()) scene->onForbiddenTouch(touch->getLocation());
        return false;
      }
      if (strTo<bool>(params_.get("autoclose", "false")) && !alwaysOpen_)
        send(kEventClose);
      else
        send(kEventBack);
      TutorialManager::shared().dispatch("boxmenu_item_did_created");
      // The drop took the touch: it is no tap on the map.
      return true;
    }
    default: return false;
  }
}

// Drops the chosen item at a screen point converted to map coordinates. The count is reduced and
// saved only after the board accepts the item, so a refused spot costs nothing.
bool BoxMenu::createItem(const Point& screenPoint) {
  if (selected_ == 0 || selected_ > names_.size()) return false;
  GameGS* scene = GameGS::getInstance();
  if (!scene) return false;
  const Point p = scene->toMap(screenPoint);
  if (!scene->getGameBoard().createBonusItem(p, names_[selected_ - 1])) return false;
  UserData::shared().bonusitem_sub(static_cast<int>(selected_), 1);
  UserData::shared().save();
  displayCountItems();
  return true;
}

void BoxMenu::close() {
  if (!alwaysOpen_) send(kEventClose);
}

// waiting_ is set by pressItem and cleared by a touch that begins on a closed box, so it can still
// be true just after a drop has closed the box.
bool BoxMenu::isItemSelected() const { return alwaysOpen_ ? selected_ != 0 : waiting_; }

void BoxMenu::pressItem(unsigned slot) {
  if (UserData::shared().bonusitem_count(static_cast<int>(slot)) < 1) {
    DialogLayer::showForShop("ini/dialogs/boxmenu" + std::to_string(slot) + ".xml", 2, 3);
    return;
  }
  if (slot == selected_) {
    // The chosen item again: put it away.
    send(kEventBack);
    return;
  }
  waiting_ = true;
  // Leaves wait if another item was chosen; in open the event has no transition. It must precede
  // the assignment below, because entering open zeroes selected_.
  send(kEventBack);
  selected_ = slot;
  // Processed only after selected_ holds the new slot, since callback_wait builds its event name
  // from it: slot 2 runs "item2".
  machine_.push_event(kEventWait);
  TutorialManager::shared().dispatch("boxmenu_item_did_selected");
  machine_.process();
}

// The layouts' "usedialog" arrives by its booked id.
bool BoxMenu::setProperty(int id, const std::string& value) {
  if (id == kPropertyUseDialog) return setProperty(std::string("usedialog"), value);
  return NodeExt::setProperty(id, value);
}

bool BoxMenu::setProperty(const std::string& name, const std::string& value) {
  if (name == "usedialog") {
    // Both the layout and the "useDialogs" setting must agree.
    useDialog_ = strTo<bool>(value) && strTo<bool>(Config::get("useDialogs"));
    return true;
  }
  return NodeExt::setProperty(name, value);
}

MenuCallback BoxMenu::get_callback_by_description(const std::string& name) {
  if (name == "open") return [this](engine::Ref*) { send(kEventOpen); };
  if (name == "close") return [this](engine::Ref*) { send(kEventClose); };
  if (name == "itemshop") return [](engine::Ref*) { ItemShop::open(); };
  // Accepts "item" followed by digits only: "item3" presses slot 3, while "item" or "item3a" falls
  // through to the base class.
  if (name.rfind("item", 0) == 0 && name.size() > 4 && name.find_first_not_of("0123456789", 4) == std::string::npos) {
    const unsigned slot = static_cast<unsigned>(strTo<int>(name.substr(4)));
    return [this, slot](engine::Ref*) { pressItem(slot); };
  }
  if (name.rfind("shop:", 0) == 0) return ShopLayer2::dispatch_query(name);
  return NodeExt::get_callback_by_description(name);
}
