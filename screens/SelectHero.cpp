/*
 * Shows one hero at a time on a page built from a layout and redraws that page after each change.
 * fetch() is the centre: it reads level, skill, squad and price state and writes it into those
 * nodes the layout has, so a button handler changes the progress first and then calls fetch().
 * hero_ and skill_ hold what is on show; skill_ counts from zero, with -1 for no choice. init()
 * builds the portrait strip before its first fetch(), because fetch() also dims the portraits.
 */
#include "screens/SelectHero.h"

#include <algorithm>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "framework/ImageManager.h"
#include "framework/Language.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"
#include "progress/UserData.h"
#include "screens/HeroProgress.h"
#include "screens/MapLayer.h"
#include "screens/ShopLayer.h"
#include "services/ServiceLocator.h"
#include "units/Hero.h"

namespace {
// Tries the picture as a sprite frame first and as a file second; when neither is found the sprite
// keeps its old image. A null node, or one that is not a sprite, is ignored, so callers can pass a
// path lookup unchecked.
void setPicture(engine::Node* node, const std::string& picture) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  if (!sprite) return;
  if (engine::SpriteFrame* frame = ImageManager::shared().spriteFrame(picture)) sprite->setSpriteFrame(frame);
  else if (engine::FileUtils::getInstance()->isFileExist(picture)) sprite->setTexture(picture);
}

// "skill3" -> 2, "hero2" -> 1; -1 for a name that ends in no number.
int numberOf(engine::Ref* sender) {
  // The cast of a null sender is null too, so a call without a sender also ends as -1, which the
  // handlers treat as nothing to do.
  auto* node = dynamic_cast<engine::Node*>(sender);
  return node ? heroNumberFromName(node->getName()) : -1;
}
}  // namespace

IntrusivePtr<SelectHero> SelectHero::create() {
  auto layer = make_intrusive<SelectHero>();
  if (!layer->init()) return {};
  return layer;
}

bool SelectHero::init() {
  if (!LayerExt::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  NodeExt::load(kLayout);
  buildStrip();
  const auto selected = UserData::shared().hero_getSelected();
  const std::vector<int> roster = heroRoster();
  // Falls back to the first roster hero unless the first selected one is in the roster. With an
  // empty roster hero_ is 0 and fetch() returns at its own roster check.
  hero_ = roster.empty() ? 0 : roster.front();
  if (!selected.empty() && std::find(roster.begin(), roster.end(), static_cast<int>(selected.front())) != roster.end())
    hero_ = static_cast<int>(selected.front());
  fetch(hero_);
  setDisapparanceOnBackButton();
  ServiceLocator::getAnalytics()->trackScreen("SelectHero");
  return true;
}

std::string SelectHero::folder() const {
  const std::string f = Config::get("resourceHeroRoomFolder");
  return f.empty() ? "images/heroroom/" : f;
}

void SelectHero::buildStrip() {
  auto* strip = dynamic_cast<engine::Menu*>(getChildByPath("menu/hero"));
  if (!strip) return;
  const ParamCollection& p = getParamCollection();
  // With the default step the portraits stand at y 0, -110, -220 and so on, in one column going
  // down.
  const Point step = strToPoint(p.get("strip_step", "0x-110"));
  const float scale = strTo<float>(p.get("strip_scale", "0.5"));
  int i = 0;
  for (int number : heroRoster()) {
    const std::string name = heroName(number);
    auto item = mlMenuItem::create(folder() + name + "/skin.png", [this](engine::Ref* s) {
      const int n = numberOf(s);
      if (n >= 0) fetch(n);
    });
    // A portrait that could not be created is skipped without raising i, so the column has no gap.
    if (!item) continue;
    // The name carries the hero number: the callback above reads it back through numberOf(), and
    // fetch() finds the portrait by it.
    item->setName(name);
    item->setScale(scale > 0 ? scale : 1.f);
    item->setPosition(Point(step.x * static_cast<float>(i), step.y * static_cast<float>(i)));
    strip->addChild(item.ptr());
    ++i;
  }
}

void SelectHero::onEnter() {
  LayerExt::onEnter();
  // Progress may have changed since init() filled the page, so it is read again on each entry.
  fetch(hero_);
  dispatchTutorialEvent("heroroom_open");
}

void SelectHero::appearance() {
  UserData::shared().write<bool>("heroroom_visited", true);
  LayerExt::appearance();
}

void SelectHero::disappearance() {
  // closing_ is not reset, so a second call neither saves nor starts the closing again.
  if (closing_) return;
  closing_ = true;
  UserData::shared().save();
  LayerExt::disappearance();
}

MenuCallback SelectHero::get_callback_by_description(const std::string& d) {
  if (d == "close") return [this](engine::Ref*) { disappearance(); };
  if (d == "hero")
    return [this](engine::Ref* s) {
      if (const int n = numberOf(s); n >= 0) fetch(n);
    };
  if (d == "skill") return [this](engine::Ref* s) { selectSkill(numberOf(s)); };
  if (d == "select") return [this](engine::Ref*) { select(); };
  if (d == "unselect") return [this](engine::Ref*) { unselect(); };
  if (d == "train") return [this](engine::Ref*) { train(); };
  if (d == "reset") return [this](engine::Ref*) { reset(); };
  if (d == "buylevel") return [this](engine::Ref*) { buylevel(); };
  return LayerExt::get_callback_by_description(d);
}

// Redraws the page for a hero of the roster; another number leaves the page and hero_ as they
// were. It is also the refresh after a change, called with the hero already shown.
void SelectHero::fetch(int number) {
  const std::vector<int> roster = heroRoster();
  if (std::find(roster.begin(), roster.end(), number) == roster.end()) return;
  // skill_ is an index into the shown hero's skills, so it is dropped when the hero changes but
  // survives a redraw of the same one.
  if (number != hero_) skill_ = -1;
  hero_ = number;
  const std::string name = heroName(number);
  const bool available = HeroExp::shared().isHeroAvailabled(name);
  const bool usable = heroIsUsable(number);
  const bool selected = isHeroSelected(number);
  const HeroLevelSpan span = heroLevelSpan(number);
  setPicture(getChildByPath("content/portrait"), folder() + name + "/skin.png");
  // Heroes count from 0 and their text keys from 1: hero 0 is named by "#heroname_1#".
  if (auto* t = dynamic_cast<Text*>(getChildByPath("content/name")))
    t->setString(Language::shared().string("#heroname_" + toStr(number + 1) + "#"));
  if (auto* t = dynamic_cast<Text*>(getChildByPath("content/levelnumbertext"))) t->setString(toStr(span.level));
  if (auto* t = dynamic_cast<Text*>(getChildByPath("content/points"))) t->setString(toStr(heroFreePoints(number)));

  // The loop below indexes levels without a check, so heroSkills() has to give at least
  // kHeroSkills entries. The image list may be shorter: with two names, only the first two skills
  // get a new picture.
  const std::vector<unsigned> levels = heroSkills(number);
  std::vector<std::string> images;
  split(images, getParamCollection().get("skillimages_" + name, ""), ',');
  for (int k = 0; k < kHeroSkills; ++k) {
    engine::Node* skill = getChildByPath("content/skills/skill" + toStr(k + 1));
    if (!skill) continue;
    if (auto* item = dynamic_cast<mlMenuItem*>(skill); item && k < static_cast<int>(images.size()))
      item->setImageNormal(images[static_cast<std::size_t>(k)]);
    if (auto* ext = dynamic_cast<NodeExt*>(skill))
      setPicture(ext->getChildByPath("progress"), folder() + "skill_progress_" + toStr(levels[static_cast<std::size_t>(k)]) + ".png");
    if (auto* ext = dynamic_cast<NodeExt*>(skill))
      if (engine::Node* mark = ext->getChildByPath("selected")) mark->setVisible(k == skill_);
  }

  const int price = getBuyLevelCost();
  // The price picks the button: above 0 shows "buylevel", exactly 0 shows "freelevel", so the two
  // are not visible together. At the top level, or for a hero that is not usable, both are hidden.
  const bool canBuy = usable && !span.top;
  if (engine::Node* n = getChildByPath("content/menu/select")) n->setVisible(usable && !selected);
  if (engine::Node* n = getChildByPath("content/menu/unselect")) n->setVisible(usable && selected);
  if (auto* buy = dynamic_cast<mlMenuItem*>(getChildByPath("content/menu/buylevel"))) {
    buy->setVisible(canBuy && price > 0);
    for (const char* state : {"normal/cost", "disabled/cost"})
      if (auto* t = dynamic_cast<Text*>(buy->getChildByPath(state))) t->setString(toStr(price));
  }
  if (engine::Node* n = getChildByPath("content/menu/freelevel")) n->setVisible(canBuy && price == 0);
  if (engine::Node* n = getChildByPath("content/menu/train"))
    n->setVisible(skill_ >= 0 && heroCanRaiseSkill(number, skill_));
  if (engine::Node* n = getChildByPath("content/menu/reset")) n->setVisible(usable);
  if (auto* locked = dynamic_cast<Text*>(getChildByPath("content/locked"))) {
    locked->setVisible(!available);
    if (!available)
      locked->setString(Language::shared().string(
          "#complitelevelforunlock_" + toStr(HeroExp::shared().getLevelForUnlockHero(name)) + "#"));
  }
  if (auto* strip = getChildByPath("menu/hero"))
    for (int n : roster)
      if (auto* mark = strip->getChildByName(heroName(n))) mark->setOpacity(n == number ? 255 : 150);
}

void SelectHero::selectSkill(int skill) {
  if (skill < 0 || skill >= kHeroSkills) return;
  // Set before fetch(), which moves the selection mark and decides on the train button from
  // skill_.
  skill_ = skill;
  dispatchTutorialEvent("hero_skillselect");
  fetch(hero_);
}

void SelectHero::train() {
  // The order matters: without a chosen skill heroRaiseSkill() is not called, and when it refuses,
  // neither the tutorial nor the layout hears of a training.
  if (skill_ < 0 || !heroRaiseSkill(hero_, skill_)) return;
  dispatchTutorialEvent("hero_skilltrain");
  runEvent("train");
  fetch(hero_);
}

void SelectHero::reset() {
  heroResetSkills(hero_);
  fetch(hero_);
}

void SelectHero::select() {
  // fetch() hides the button for such a hero, but the method is public, so the rule is checked
  // here as well.
  if (!heroIsUsable(hero_)) return;
  UserData::shared().hero_select(static_cast<unsigned>(hero_));
  UserData::shared().save();
  fetch(hero_);
}

void SelectHero::unselect() {
  UserData::shared().hero_unselect(static_cast<unsigned>(hero_));
  UserData::shared().save();
  fetch(hero_);
}

int SelectHero::getBuyLevelCost() const { return heroBuyLevelCost(hero_); }

void SelectHero::buylevel() {
  // Too little gold opens the list shop with its free gold offer; the page is left as it is
  // because nothing was bought. The other results fall through to a redraw, which shows the new
  // level and price.
  if (heroBuyLevel(hero_) == HeroBuyResult::shortOfGold) {
    // The older window goes with the list shop.
    auto shop = ShopLayer::create(strTo<bool>(Config::get("useFreeFuel")), true, false, false);
    if (SmartScene* scene = getSmartScene(); scene && shop) scene->pushLayer(shop.ptr(), true);
    return;
  }
  fetch(hero_);
}

bool SelectHero::isHeroSelected(int number) const { return heroIsSelected(number); }
