/*
 * Builds a hero's button and keeps it in step with the hero's health. init loads the layout and
 * adds default parts where it has none; setHero then subscribes to the hero's health observer, and
 * each report moves the bar and enables or dims the button. Disabling it also reveals the
 * resurrection menu when dialogs are on. Its button calls resurrect, which either pays at once or
 * sets pending_ and opens a dialog, and onEnter then tries the payment again.
 */
#include "gamescene/HeroIcon.h"

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "framework/ImageManager.h"
#include "framework/Text.h"
#include "progress/ScoreCounter.h"
#include "screens/DialogLayer.h"
#include "screens/LayoutSheets.h"
#include "units/Hero.h"

namespace {
// No separator is added, so the configured folder has to end with one.
std::string picture(const std::string& file) { return Config::get("resourceGameSceneFolder") + file; }
// Drops the top bit so the id fits a non-negative int. Adding and removing must use this same key,
// or the observer would stay registered.
int observerKey(const engine::Ref* r) { return static_cast<int>(r->getId() & 0x7fffffff); }
}  // namespace

IntrusivePtr<HeroIcon> HeroIcon::create(const std::string& heroName, const MenuCallback& callback) {
  auto icon = make_intrusive<HeroIcon>();
  if (!icon->init(heroName, callback)) return nullptr;
  return icon;
}

// The observer's callback holds a bare pointer to this icon, so it must be gone before the icon
// is.
HeroIcon::~HeroIcon() { stopListening(); }

bool HeroIcon::init(const std::string& heroName, const MenuCallback& callback) {
  // Starts without pictures; they are set after the layout has loaded.
  if (!mlMenuItem::initWithNormalImage("", "", "", "", "", callback)) return false;
  setName(heroName);
  setCascadeOpacityEnabled(true);
  bookScreenProperties();
  NodeExt::load("ini/gamescene/heroicon.xml");

  pictureNormal_ = picture(heroName + "_2.png");
  pictureSelected_ = picture(heroName + "_1.png");
  setImageNormal(pictureNormal_);
  setImageDisabled(picture(heroName + "_3.png"));
  // Read after the normal picture is set, because the cancel mark and the default bar are placed
  // relative to this size.
  const Size size = getContentSize();
  cancel_ = ImageManager::sprite(picture("icon_x_10.png"));
  if (cancel_) {
    // In the corner, so the portrait still shows whom the player has chosen.
    cancel_->setPosition(Point(size.width * 0.85f, size.height * 0.85f));
    cancel_->setScale(0.55f);
    cancel_->setVisible(false);
    addChild(cancel_, 3);
  }

  bar_ = dynamic_cast<engine::ProgressTimer*>(getChildByPath(params_.get("pathto_progress", "progress")));
  if (!bar_) {
    // No bar in the layout: the default one under the portrait, filling from the left.
    IntrusivePtr<engine::Sprite> back = ImageManager::sprite(picture("hero_progressbar1.png"));
    IntrusivePtr<engine::Sprite> fill = ImageManager::sprite(picture("hero_progressbar2.png"));
    const Point at(size.width / 2, 0);
    if (back) {
      back->setPosition(at);
      addChild(back, 1);
    }
    if (fill) {
      bar_ = engine::ProgressTimer::create(fill);
      bar_->setType(engine::ProgressTimer::Type::BAR);
      // Together with the change rate below, this fixes the left edge and lets the bar grow along
      // x alone.
      bar_->setMidpoint(Point(0, 0.5f));
      bar_->setBarChangeRate(Point(1, 0));
      bar_->setPosition(at);
      addChild(bar_, 2);
    }
  }
  if (bar_) bar_->setPercentage(0);

  resurrectionMenu_ = getChildByPath(params_.get("pathto_resurrectionmenu", "resurrection"));
  resurrectionCost_ = getChildByPath(params_.get("pathto_resurrectioncost", "resurrection/resurrect/cost"));
  if (auto* label = dynamic_cast<engine::Label*>(resurrectionCost_))
    label->setString(toStr<int>(HeroExp::shared().getCostResurrection()));
  if (resurrectionMenu_) resurrectionMenu_->setVisible(false);
  return true;
}

void HeroIcon::stopListening() {
  if (hero_) hero_->healthObserver().remove(observerKey(this));
}

void HeroIcon::setHero(IntrusivePtr<Hero> hero) {
  // Must run while hero_ is still the old hero, otherwise the icon would go on hearing from it.
  stopListening();
  hero_ = hero;
  if (!hero_) return;
  hero_->healthObserver().add(observerKey(this), [this](float current, float maximum) { listenHeroHealth(current, maximum); });
  // Shows the right state at once instead of waiting for the next change. The maximum includes the
  // rate: 200 health at rate 1.5 gives 300, so a current 150 fills half the bar.
  listenHeroHealth(hero_->getCurrentHealth(), hero_->getDefaultHealth() * hero_->getRate());
}

void HeroIcon::listenHeroHealth(float current, float maximum) {
  if (bar_) bar_->setPercentage(maximum > 0 ? current / maximum * 100.f : 0.f);
  // Death is read from the hero's state and not from the health value, since health can be above
  // zero while the hero still lies dead.
  const bool dead = hero_ && hero_->currentStateId() == MachineUnit::state_death;
  setEnabled(!dead);
  setOpacity(dead ? 128 : 255);
}

void HeroIcon::setEnabled(bool on) {
  mlMenuItem::setEnabled(on);
  if (resurrectionMenu_) resurrectionMenu_->setVisible(!on && useDialog_);
}

void HeroIcon::showCancel(bool on) {
  if (cancel_) cancel_->setVisible(on);
  if (hero_) hero_->runEvent(on ? "onselect" : "ondeselect");
  setImageNormal(on ? pictureSelected_ : pictureNormal_);
}

bool HeroIcon::resurrect(bool fromButton) {
  if (!hero_ || hero_->currentStateId() != MachineUnit::state_death) {
    // A hero who is alive again needs no payment, so a waiting retry is dropped.
    pending_ = false;
    return false;
  }
  const int price = HeroExp::shared().getCostResurrection();
  ScoreCounter& money = ScoreCounter::shared();
  if (money.getMoney(currency::kGold) >= price) {
    money.subMoney(currency::kGold, price, true, "Hero_resurrect");
    // A death timer at 0 ends the death on the hero's next frame.
    hero_->setTimer(0);
    pending_ = false;
    return true;
  }
  // The retry from onEnter passes false, so coming back without enough gold doesn't open the
  // dialog again.
  if (fromButton && useDialog_) {
    pending_ = true;
    DialogLayer::showForShop("ini/dialogs/heroresurrect.xml", 2, 1);
  }
  return false;
}

void HeroIcon::onEnter() {
  mlMenuItem::onEnter();
  // Back from the shop the dialog sent the player to: try the payment again.
  if (pending_) resurrect(false);
}

// The layouts' "usedialog" arrives by its booked id.
bool HeroIcon::setProperty(int id, const std::string& value) {
  if (id == kPropertyUseDialog) return setProperty(std::string("usedialog"), value);
  return mlMenuItem::setProperty(id, value);
}

bool HeroIcon::setProperty(const std::string& name, const std::string& value) {
  if (name == "usedialog") {
    useDialog_ = strTo<bool>(value) && strTo<bool>(Config::get("useDialogs"));
    // The property can change after the enabled state was set, so the menu's visibility is worked
    // out again here.
    if (resurrectionMenu_) resurrectionMenu_->setVisible(!isEnabled() && useDialog_);
    return true;
  }
  return mlMenuItem::setProperty(name, value);
}

MenuCallback HeroIcon::get_callback_by_description(const std::string& name) {
  if (name == "resurrect") return [this](engine::Ref*) { resurrect(true); };
  return mlMenuItem::get_callback_by_description(name);
}
