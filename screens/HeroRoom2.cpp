/*
 * Shows the hero room, a row of hero buttons built from one layout template, and the card that
 * opens over it for a single hero. The room keeps the card in card_ while the card points back
 * through room_, a link the room's destructor cuts. Both draw from the HeroProgress functions and
 * hold no copy of the progress, so after each change the fetch methods must run again. The card
 * changes the hero, refreshes itself and then asks the room to refresh the matching button. card_
 * stays set until shortly after the room is entered again, which blocks a second card meanwhile.
 */
#include "screens/HeroRoom2.h"

#include <algorithm>
#include <cmath>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "framework/ImageManager.h"
#include "framework/Language.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/xmlLoader.h"
#include "progress/UserData.h"
#include "screens/HeroProgress.h"
#include "screens/LayoutSheets.h"
#include "screens/MapLayer.h"
#include "screens/ShopLayer.h"
#include "screens/ShopLayer2.h"
#include "services/ServiceLocator.h"
#include "units/Hero.h"
#include "units/Unit.h"

namespace {

// The tags let a refresh find and stop its own earlier animation without touching other actions on
// the node.
constexpr int kTagCounter = 0x4e01;
constexpr int kTagProgress = 0x4e02;
constexpr const char* kLoadingPicture = "images/loading.pvr.ccz";

// A path the layout does not have is passed over, so a layout may leave out parts. setText behaves
// the same way.
void show(engine::Node* root, const std::string& path, bool visible) {
  if (auto* ext = dynamic_cast<NodeExt*>(root))
    if (engine::Node* n = ext->getChildByPath(path)) n->setVisible(visible);
}

Text* textAt(NodeExt* root, const std::string& path) { return root ? dynamic_cast<Text*>(root->getChildByPath(path)) : nullptr; }

void setText(NodeExt* root, const std::string& path, const std::string& text) {
  if (Text* t = textAt(root, path)) t->setString(text);
}

void runActionFile(engine::Node* target, const std::string& file) {
  if (!target) return;
  if (auto action = xmlLoader::load_action_from_file(file)) target->runAction(action->clone());
}

// The localized text of an id written between '#' marks (an id without a text gives "").
std::string localized(const std::string& id) { return Language::shared().string("#" + id + "#"); }

// The fighting parameters of the hero's unit file, under root + at ("" or "info/").
void fetchFightParameters(NodeExt* root, const std::string& at, int number) {
  const mlUnitInfo::Info& info = mlUnitInfo::shared().info("hero/" + heroName(number));
  // Values are rounded to the nearest whole number, not cut: 12.5 shows as 13.
  setText(root, at + "fightparams/attack", toStr(static_cast<int>(std::lround(info.damage))));
  setText(root, at + "fightparams/armor", toStr(static_cast<int>(std::lround(info.armor))));
  setText(root, at + "fightparams/speed", toStr(static_cast<int>(std::lround(info.velocity))));
  setText(root, at + "fightparams/health", toStr(static_cast<int>(std::lround(info.health))));
}

// Name, description, level with its rise animation, and the experience gauge of a hero under
// root + at (the room's button, or the card and "info/").
void fetchHeroHeader(NodeExt* root, const std::string& at, int number) {
  setText(root, at + "head/name", localized("heroname_" + toStr(number + 1)));
  setText(root, at + "head/desc", localized("herodesc_" + toStr(number + 1)));
  const HeroLevelSpan span = heroLevelSpan(number);
  if (Text* level = textAt(root, at + "head/level/level")) {
    // The level shown before is read back from the label itself. A label below 1 counts as not yet
    // filled, so 2 to 3 plays the animation and 0 to 1 does not.
    const int before = strTo<int>(level->getString());
    level->setString(toStr(span.level));
    if (before >= 1 && span.level > before) runActionFile(root->getChildByPath(at + "head/level"), HeroRoom2::kIncreaseLevel);
  }
  // Both numbers count from the start of the level: with low 100, high 300 and experience 150 the
  // text ends at "50/200". At the top level both are 0.
  const float within = span.top ? 0.f : std::max(0.f, span.exp - span.low);
  const float width = span.top ? 0.f : span.high - span.low;
  if (Text* text = textAt(root, at + "menu_hp/hp/text")) {
    // A stopped pulse can leave the text partly enlarged, so the scale goes back to 1 before the
    // new run.
    text->stopActionByTag(kTagCounter);
    text->setScale(1);
    const std::string postfix = "/" + toStr(static_cast<int>(std::lround(width)));
    auto* pulse = engine::Repeat::create(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1.f)), 3);
    // The number counts for one second and only then pulses three times, since the pulse is the
    // second step of the sequence.
    auto* counter = engine::Sequence::create(ActionText::create(1.f, std::floor(within), true, "", postfix), pulse);
    counter->setTag(kTagCounter);
    text->runAction(counter);
  }
  // A layout may use a plain bar, a timer or both. The bar takes the fraction as its scale at
  // once, the timer fills over a second and counts in percent: 0.25 becomes 25.
  const float fraction = span.fraction();
  if (engine::Node* bar = root->getChildByPath(at + "menu_hp/hp/bar")) bar->setScaleX(fraction);
  if (auto* timer = dynamic_cast<engine::ProgressTimer*>(root->getChildByPath(at + "menu_hp/hp/timer"))) {
    timer->stopActionByTag(kTagProgress);
    auto* fill = engine::ProgressTo::create(1.f, fraction * 100.f);
    fill->setTag(kTagProgress);
    timer->runAction(fill);
  }
}

void pushOnScene(engine::Layer* layer) {
  if (!layer) return;
  if (auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene()))
    scene->pushLayer(layer, true);
}

}  // namespace

// ---- room ---------------------------------------------------------------------------------

IntrusivePtr<HeroRoom2> HeroRoom2::create() {
  auto room = make_intrusive<HeroRoom2>();
  if (!room->init()) return {};
  return room;
}

HeroRoom2::~HeroRoom2() {
  // The card's pointer to the room does not own it, and the card can outlive the room if something
  // else holds it. Without this call room_ would dangle.
  if (card_) card_->detachRoom();
}

bool HeroRoom2::init() {
  if (!LayerExt::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  initBlockLayer(kLoadingPicture);
  MapLayer::prepairNodeByConfiguration(nullptr);
  // Loading must come before buildList, because it is what hands "template_item" to loadXmlEntity.
  NodeExt::load(kLayout);
  buildList();
  setDisapparanceOnBackButton();
  ServiceLocator::getAnalytics()->trackScreen("HeroRoom2");
  return true;
}

bool HeroRoom2::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name == "resources") {
    loadLayoutSheets(element);
    return true;
  }
  if (name == "template_item") {
    itemTemplate_.reset();
    // The element is copied into a document the room owns, so buildList can use it after the load
    // has finished.
    itemTemplate_.append_copy(element);
    return true;
  }
  return LayerExt::loadXmlEntity(name, element);
}

void HeroRoom2::buildList() {
  // The layout's "template_item" describes one hero's button; it is loaded once per hero with
  // the macros "heroname" and "heronumber" and the copies stand side by side in "heroes".
  pugi::xml_node templ = itemTemplate_.first_child().find_child([](const pugi::xml_node& n) {
    return n.type() == pugi::node_element;
  });
  engine::Node* holder = getChildByPath(getParamCollection().get("pathto_heroes", "heroes"));
  if (!templ || !holder) return;
  const Point step = strToPoint(getParamCollection().get("item_step", "300x0"));
  const std::vector<int> roster = heroRoster();
  // Offsets are centred on the holder. Seven heroes give a middle of 3, so with a step of 300 they
  // stand from -900 to 900.
  const float middle = (static_cast<float>(roster.size()) - 1) / 2;
  int i = 0;
  for (int number : roster) {
    const std::string name = heroName(number);
    xmlLoader::macros::set("heroname", name);
    xmlLoader::macros::set("heronumber", toStr(number + 1));
    xmlLoader::bookDirectory(this);
    IntrusivePtr<engine::Node> node = xmlLoader::load_node(templ);
    xmlLoader::unbookDirectory(this);
    // The macros are shared by all layout loading, so they are removed at once and cannot leak
    // into the next layout.
    xmlLoader::macros::erase("heroname");
    xmlLoader::macros::erase("heronumber");
    IntrusivePtr<mlMenuItem> item(dynamic_cast<mlMenuItem*>(node.ptr()));
    // A template that does not load as a menu item is skipped without using up a place in the row.
    if (!item) continue;
    // The name is the key to the button: heroButton finds it by this name and
    // computeIndexHeroByButton reads the number from it.
    item->setName(name);
    const float at = static_cast<float>(i) - middle;
    item->setPosition(Point(step.x * at, step.y * at));
    holder->addChild(item.ptr());
    ++i;
  }
}

MenuCallback HeroRoom2::get_callback_by_description(const std::string& description) {
  // The -1 asks the called method to find the hero from the pressed button's parents.
  if (description == "train") return [this](engine::Ref* sender) { openHeroCard(sender, -1); };
  if (description == "video:10xp") return [this](engine::Ref* sender) { showVideo(sender, -1); };
  return LayerExt::get_callback_by_description(description);
}

void HeroRoom2::onEnter() {
  LayerExt::onEnter();
  // Refreshed on every entry, because levels, skills or gold may have changed while another layer
  // was in front.
  fetchList();
  UserData::shared().write<bool>("heroroom_visited", true);
  UserData::shared().save();
  // A card still held here means the room is coming back from it, so the closing event plays and
  // the buttons are shown again.
  if (card_) {
    runEvent("closecard");
    if (engine::Node* heroes = getChildByPath(getParamCollection().get("pathto_heroes", "heroes"))) heroes->setVisible(true);
    IntrusivePtr<HeroRoom2> keep(this);
    // card_ is released only after half a second, and until then openHeroCard refuses to open
    // another card. The captured reference keeps the room alive for the delayed call.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([keep] { keep->card_.reset(); })));
  }
}

void HeroRoom2::disappearance() {
  // The next hero chosen elsewhere goes to the end of the squad again.
  UserData::shared().hero_setActiveSlot(-1);
  UserData::shared().save();
  LayerExt::disappearance();
}

mlMenuItem* HeroRoom2::heroButton(int number) {
  const std::string path = getParamCollection().get("pathto_heroes", "heroes") + "/" + heroName(number);
  return dynamic_cast<mlMenuItem*>(getChildByPath(path));
}

void HeroRoom2::fetchList() {
  for (int number : heroRoster())
    if (mlMenuItem* button = heroButton(number)) fetchHeroCard(button, number);
}

void HeroRoom2::fetchHeroCard(mlMenuItem* button, int number) {
  if (!button) return;
  const std::string name = heroName(number);
  fetchHeroHeader(button, "", number);
  // The mark stays until openHeroCard writes this flag for the hero.
  show(button, "new", !UserData::shared().get<bool>("newlabelhs" + toStr(number), false));
  const bool selected = isHeroSelected(number);
  const std::string availabled = Config::get("heroesAvailabled");
  // Only the number limit is tested here, unlike heroIsUsable, which also asks for availability.
  // The two are kept apart because the lock depends on availability alone.
  const bool usable = number < strTo<int>(availabled.empty() ? Config::get("heroesCount") : availabled);
  const bool available = HeroExp::shared().isHeroAvailabled(name);
  // A hero that has not joined yet says when it will, on the line of the squad mark.
  show(button, "command_in", selected && available);
  show(button, "command_out", !selected && available);
  const bool free = heroFreePoints(number) >= 1;
  const bool top = heroLevelSpan(number).top;
  const ParamCollection& p = button->getParamCollection();
  const bool alwaysExp = strTo<bool>(p.get("always_show_exp", "no"));
  const bool watchVideo = strTo<bool>(p.get("show_watch_video", "yes"));
  // A free point brings up the training button and hides the gauge unless always_show_exp is on.
  // Without a free point, below the top level, the gauge appears with either the video or the
  // train button, as show_watch_video decides. At the top level the gauge and its buttons are
  // hidden.
  show(button, "menu_train", usable && available && free);
  show(button, "menu_hp/hp", usable && !top && (!free || alwaysExp));
  const bool gain = usable && !top && !free;
  show(button, "menu_hp/text", gain);
  show(button, "menu_hp/watchvideo", gain && watchVideo);
  show(button, "menu_hp/train", gain && !watchVideo);
  // A hero that has not joined yet says when it will.
  show(button, "lock", !available);
  if (!available)
    setText(button, "lock/text",
            localized("heroroom_unlock") + " " + toStr(HeroExp::shared().getLevelForUnlockHero(name)));
  fetchFightParameters(button, "", number);
}

void HeroRoom2::openHeroCard(engine::Ref* sender, int number) {
  auto* senderNode = dynamic_cast<engine::Node*>(sender);
  if (number < 0) number = computeIndexHeroByButton(senderNode);
  // A card that is held, even one that is closing, blocks the next.
  if (number < 0 || card_) return;
  const std::vector<int> roster = heroRoster();
  // The number comes from a node name, so it is checked against the listed heroes before anything
  // is saved for it.
  if (std::find(roster.begin(), roster.end(), number) == roster.end()) return;
  UserData::shared().write<bool>("newlabelhs" + toStr(number), true);
  UserData::shared().save();
  IntrusivePtr<mlMenuItem> button(heroButton(number));
  runEvent("opencard");
  IntrusivePtr<HeroRoom2> keep(this);
  runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::CallFunc::create([keep, number, button] {
    // Two quick presses can both pass the first check, as card_ is set only after the delay. The
    // second one stops here, as does a call that comes after the room has left the scene.
    if (keep->card_ || !keep->isRunning()) return;
    keep->card_ = HeroCard::create(keep.ptr(), number, button.ptr());
    if (keep->card_) {
      pushOnScene(keep->card_.ptr());
      dispatchTutorialEvent("heroroom_opencard");
    } else keep->runEvent("closecard");  // no card: the buttons come back
  })));
}

void HeroRoom2::cardClosed(HeroCard* card) {
  // A card other than the current one has no say over the buttons.
  if (card != card_.ptr()) return;
  if (mlMenuItem* button = heroButton(card->heroNumber())) fetchHeroCard(button, card->heroNumber());
}

void HeroRoom2::showVideo(engine::Ref* sender, int number) {
  if (number < 0) number = computeIndexHeroByButton(dynamic_cast<engine::Node*>(sender));
  if (number < 0) return;
  // Input stays blocked until videoResult pops this layer, so the callback has to arrive for
  // either outcome. The captured reference keeps the room alive until then.
  pushBlockLayer(true, 10);
  IntrusivePtr<HeroRoom2> keep(this);
  ServiceLocator::getAds()->showRewardedVideo([keep, number](bool success) { keep->videoResult(number, success); });
}

void HeroRoom2::videoResult(int number, bool success) {
  // Popped before the outcome is looked at, so that failure also gives the input back.
  popBlockLayer();
  if (!success) {
    tellWhenNoRewardedVideo();
    return;
  }
  heroAddVideoExperience(number);
  fetchHeroCard(heroButton(number), number);
  // The video may have been started from the card, and its gauge needs the new experience as well.
  if (card_) card_->fetch();
}

int HeroRoom2::computeIndexHeroByButton(engine::Node* button) const {
  // Climbs from the pressed node towards the room until a name gives a number. A button inside
  // "hero3" yields 2, while the holder's default name "heroes" has no digits and the climb goes
  // on.
  for (engine::Node* n = button; n && n != this; n = n->getParent()) {
    const std::string& name = n->getName();
    if (name.compare(0, 4, "hero") == 0) {
      const int number = heroNumberFromName(name);
      if (number >= 0) return number;
    }
  }
  return -1;
}

bool HeroRoom2::isHeroSelected(int number) const { return heroIsSelected(number); }

void HeroRoom2::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
  visitWithBlur(renderer, parent, flags);
}

void HeroRoom2::visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) {
  // Draws through the base class on purpose: calling the room's own visit would enter
  // visitWithBlur again.
  LayerExt::visit(renderer, transform, flags);
}

// ---- card ---------------------------------------------------------------------------------

IntrusivePtr<HeroCard> HeroCard::create(HeroRoom2* room, int number, mlMenuItem* button) {
  auto card = make_intrusive<HeroCard>();
  if (!card->init(room, number, button)) return {};
  return card;
}

bool HeroCard::init(HeroRoom2* room, int number, mlMenuItem* button) {
  if (!LayerExt::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  room_ = room;
  number_ = number;
  button_ = IntrusivePtr<mlMenuItem>(button);
  // The macros are set only around the load, so the card's layout can name files and texts by
  // hero.
  xmlLoader::macros::set("heroname", heroName(number));
  xmlLoader::macros::set("heronumber", toStr(number + 1));
  NodeExt::load(kLayout);
  xmlLoader::macros::erase("heroname");
  xmlLoader::macros::erase("heronumber");
  for (int k = 0; k < kHeroSkills; ++k) {
    auto* item = dynamic_cast<mlMenuItem*>(getChildByPath("info/skills/skill" + toStr(k + 1)));
    // A missing button still takes its place as a null entry, so the index in skills_ stays equal
    // to the skill number. The layout counts from 1, the code from 0.
    skills_.emplace_back(item);
  }
  // Runs before the opening animation: fetch sets the fitting scale only while "info" has no
  // running action, and that scale is the one the animation grows to.
  fetch();
  if (engine::Node* info = getChildByPath("info")) {
    Point target = info->getPosition();
    if (button) {
      const ParamCollection& p = button->getParamCollection();
      // Each axis can be overridden alone by the hero's button; the other keeps the layout's
      // value.
      if (p.isExist("card_position_x")) target.x = strTo<float>(p.get("card_position_x", "0"));
      if (p.isExist("card_position_y")) target.y = strTo<float>(p.get("card_position_y", "0"));
    }
    info->setPosition(target);
    // The card grows out of the hero's button.
    if (button && button->getParent()) {
      const float scale = info->getScale();
      info->setPosition(button->getParent()->convertToWorldSpace(button->getPosition()));
      // Starts at a fifth of the final scale and reaches full size and its target place together,
      // after a quarter of a second.
      info->setScale(scale * 0.2f);
      info->runAction(engine::Spawn::create(engine::MoveTo::create(0.25f, target), engine::ScaleTo::create(0.25f, scale)));
    }
  }
  setDisapparanceOnBackButton();
  return true;
}

MenuCallback HeroCard::get_callback_by_description(const std::string& d) {
  if (d == "squad:in") return [this](engine::Ref*) { squad(true); };
  if (d == "squad:out") return [this](engine::Ref*) { squad(false); };
  if (d == "skill:reset") return [this](engine::Ref*) { skillReset(); };
  if (d == "levelup") return [this](engine::Ref*) { buyLevel(); };
  if (d.compare(0, 6, "skill:") == 0) {
    const std::string index = d.substr(6);
    // Only one or two digits are accepted, so std::stoi cannot fail. The index counts from 0:
    // "skill:0" is the first skill. Other texts go to the base class.
    if (!index.empty() && std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        index.size() < 3) {
      const int k = std::stoi(index);
      return [this, k](engine::Ref*) { skillSelect(k); };
    }
  }
  return LayerExt::get_callback_by_description(d);
}

void HeroCard::disappearance() {
  // A second call while closing does nothing, so the room is told once.
  if (closing_) return;
  closing_ = true;
  if (room_) room_->cardClosed(this);
  LayerExt::disappearance();
}

void HeroCard::fetch() {
  fetchCard();
  fetchSquad();
  fetchPreview();
  fetchParameters();
  fetchSkills();
  fetchMenu();
  // The card never runs off a narrow screen; it is not blown up on a wide one either.
  if (engine::Node* info = getChildByPath("info")) {
    const float width = info->getContentSize().width;
    const float screen = engine::Director::getInstance()->getWinSize().width;
    // The scale is left alone during an animation, which would otherwise fight with it. A card
    // 1200 wide on a screen of 960 gets 0.8; a narrower card gets 1.
    if (info->getNumberOfRunningActions() == 0) info->setScale(width > screen && width > 0 ? screen / width : 1.f);
  }
}

void HeroCard::fetchCard() {
  fetchHeroHeader(this, "info/", number_);
}

void HeroCard::fetchSquad() {
  const bool selected = heroIsSelected(number_);
  const bool usable = heroIsUsable(number_);
  show(this, "info/menu_squad/insquad", selected);
  show(this, "info/menu_squad/outsquad", !selected);
  // The in and out marks show for any hero, but the buttons that change the squad need a usable
  // one.
  show(this, "info/menu_squad/button_outsquad", usable && selected);
  show(this, "info/menu_squad/button_insquad", usable && !selected);
}

void HeroCard::fetchPreview() {
  engine::Node* hero = getChildByPath("info/preview/hero");
  // A preview already moving is left running, so a refresh does not start it over.
  if (!hero || hero->getNumberOfRunningActions() > 0) return;
  runActionFile(hero, "ini/heroroom2/actions/hero" + toStr(number_ + 1) + ".xml");
}

void HeroCard::fetchParameters() {
  fetchFightParameters(this, "info/", number_);
}

mlMenuItem* HeroCard::skillButton(int skill) const {
  // Returns null for -1, the value of selected_ when nothing is chosen, so callers can pass it
  // without a check.
  if (skill < 0 || skill >= static_cast<int>(skills_.size())) return nullptr;
  return skills_[static_cast<std::size_t>(skill)].ptr();
}

void HeroCard::fetchSkills() {
  const std::vector<unsigned> levels = heroSkills(number_);
  for (int k = 0; k < kHeroSkills; ++k) {
    mlMenuItem* button = skillButton(k);
    if (!button) continue;
    if (Text* level = dynamic_cast<Text*>(button->getChildByName("level")))
      level->setString(toStr(levels[static_cast<std::size_t>(k)]) + "/3");
    const bool raisable = heroCanRaiseSkill(number_, k);
    if (auto* plus = button->getChildByName("plus")) plus->setVisible(raisable);
  }
  const int points = heroFreePoints(number_);
  if (Text* text = dynamic_cast<Text*>(getChildByPath("info/skills/reset/points"))) {
    text->setString(toStr(points));
    // A negative shownPoints_ means no number was shown yet. After that the animation plays only
    // on a rise: 2 to 3 plays it, spending a point does not.
    if (shownPoints_ >= 0 && points > shownPoints_) runActionFile(text, kIncreaseSkillPoint);
  }
  shownPoints_ = points;
}

void HeroCard::fetchMenu() {
  const bool usable = heroIsUsable(number_);
  const HeroLevelSpan span = heroLevelSpan(number_);
  engine::Node* levelup = getChildByPath("info/menu/levelup");
  if (levelup) levelup->setVisible(usable && !span.top);
  const int price = getBuyLevelCost();
  setText(this, "info/menu/levelup/normal/cost", toStr(price));
  // A price of 0 shows the free-level text and hides the gold icon.
  setText(this, "info/menu/levelup/normal/text", localized(price == 0 ? "heroroom_freelevel" : "heroroom_levelup"));
  show(this, "info/menu/levelup/normal/icon", price > 0);
  // A hero that has not joined yet says when it will.
  const std::string name = heroName(number_);
  const bool available = HeroExp::shared().isHeroAvailabled(name);
  show(this, "info/lock", !available);
  if (!available)
    setText(this, "info/lock/text", localized("heroroom_unlock") + " " + toStr(HeroExp::shared().getLevelForUnlockHero(name)));
}

int HeroCard::getBuyLevelCost() const { return heroBuyLevelCost(number_); }

void HeroCard::squad(bool in) {
  if (!heroIsUsable(number_)) return;
  if (in) UserData::shared().hero_select(static_cast<unsigned>(number_));
  else UserData::shared().hero_unselect(static_cast<unsigned>(number_));
  UserData::shared().save();
  fetchSquad();
  // The whole list is read again, not just this hero's button, so a change to any other hero's
  // squad state shows too.
  if (room_) room_->fetchList();
}

void HeroCard::buyLevel() {
  // heroBuyLevel makes the check and the payment in one call, so the card only reacts to the
  // result. Short gold opens the shop, through the map when one is running and directly otherwise.
  switch (heroBuyLevel(number_)) {
    case HeroBuyResult::shortOfGold: {
      MapLayer* map = MapLayer::running();
      IntrusivePtr<engine::Layer> shop =
          map ? map->createShop(1, 1) : IntrusivePtr<engine::Layer>(ShopLayer2::create(1, 1).ptr());
      pushOnScene(shop.ptr());
      return;
    }
    case HeroBuyResult::bought:
      runEvent("levelup");
      fetch();
      if (room_) room_->fetchHeroCard(room_->heroButton(number_), number_);
      return;
    case HeroBuyResult::unavailable: return;
  }
}

void HeroCard::skillSelect(int skill) {
  // An index beyond the five skills or without a button becomes -1, which clears the selection.
  if (skill >= kHeroSkills || !skillButton(skill)) skill = -1;
  const bool raisable = skill >= 0 && heroCanRaiseSkill(number_, skill);
  // The first press selects and describes the skill, the second press on the same one spends the
  // point. A skill that cannot be raised is merely selected again.
  if (skill >= 0 && skill == selected_ && raisable) {
    skillUpgrade();
    return;
  }
  // The old button gets its normal picture back while selected_ still points to it.
  if (mlMenuItem* previous = skillButton(selected_)) {
    const std::string image = previous->getParamCollection().get("imageN", "");
    if (!image.empty()) previous->setImageNormal(image);
  }
  selected_ = skill;
  // The selected picture is used only for a skill that can be raised; others still show their
  // description.
  if (mlMenuItem* button = skillButton(skill); button && raisable) {
    const std::string image = button->getParamCollection().get("imageS", "");
    if (!image.empty()) button->setImageNormal(image);
  }
  skillShowDescription();
}

void HeroCard::skillUpgrade() {
  if (selected_ < 0 || !heroRaiseSkill(number_, selected_)) return;
  // skillSelect(-1) clears selected_, so the number is kept for the animation. Clearing also means
  // that the next point takes two presses again.
  const int raised = selected_;
  skillSelect(-1);
  fetchSkills();
  if (mlMenuItem* button = skillButton(raised)) runActionFile(button, kIncreaseSkillPoint);
  runEvent("skillupgraded");
  if (room_) room_->fetchHeroCard(room_->heroButton(number_), number_);
}

void HeroCard::skillReset() {
  heroResetSkills(number_);
  // Free points have risen if any were spent, so this call also plays the point animation. The
  // selection is then cleared and the description hidden.
  fetchSkills();
  skillSelect(-1);
  if (room_) room_->fetchHeroCard(room_->heroButton(number_), number_);
}

void HeroCard::skillShowDescription() {
  engine::Node* desc = getChildByPath("info/skills/desc");
  mlMenuItem* button = skillButton(selected_);
  if (desc) desc->setVisible(button != nullptr);
  if (!button) return;
  // A skill is named by its button's parameter "skill" (what it improves), else by hero and place.
  const std::string id = button->getParamCollection().get("skill", heroName(number_) + "_" + toStr(selected_ + 1));
  setText(this, "info/skills/desc/name", localized("heroskill_" + id + "_name"));
  setText(this, "info/skills/desc/desc", localized("heroskill_" + id + "_desc"));
  if (auto* icon = dynamic_cast<engine::Sprite*>(getChildByPath("info/skills/desc/icon"))) {
    // When no such frame exists the icon keeps its previous picture.
    if (engine::SpriteFrame* frame = ImageManager::shared().spriteFrame("heroroom2::desc_icon_skills/" + id + ".png"))
      icon->setSpriteFrame(frame);
  }
}

void HeroCard::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
  visitWithBlur(renderer, parent, flags);
}

void HeroCard::visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) {
  // As in the room, the base class draws the content, which avoids entering visitWithBlur a second
  // time.
  LayerExt::visit(renderer, transform, flags);
}
