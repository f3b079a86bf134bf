/*
 * Shows a cooldown on a menu button as a progress bar that fills over the normal image. run()
 * restarts the fill, whose action sequence ends in onFull(); stop() abandons it without that call.
 * The normal image's visibility is derived from the bar's percentage, so code that changes the
 * percentage must refresh it afterwards. The cancel picture is a separate overlay that both run()
 * and stop() hide.
 */
#include "framework/MenuItemCooldown.h"

#include <cstdio>

#include "app/Config.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "framework/ImageManager.h"

namespace {
// Marks the fill action so that run() can replace it without stopping other actions on the bar.
constexpr int kCooldownTag = 0xc001;
}

IntrusivePtr<MenuItemCooldown> MenuItemCooldown::create(const std::string& normal, const std::string& cooldown,
                                                        float duration, const MenuCallback& callback,
                                                        const std::string& cancel) {
  auto m = make_intrusive<MenuItemCooldown>();
  if (!m->init(normal, cooldown, duration, callback, cancel)) return nullptr;
  return m;
}

bool MenuItemCooldown::init(const std::string& normal, const std::string& cooldown, float duration,
                            const MenuCallback& callback, const std::string& cancel) {
  if (!mlMenuItem::initWithNormalImage(normal, "", cooldown, "", "", callback)) return false;
  duration_ = duration;
  if (engine::Node* disabled = getDisabledImage()) disabled->setOpacity(128);
  if (IntrusivePtr<engine::Sprite> bar = ImageManager::sprite(cooldown)) {
    bar->setOpacity(92);
    timer_ = engine::ProgressTimer::create(bar);
    timer_->setType(engine::ProgressTimer::Type::BAR);
    // A midpoint at the bottom edge and a change rate along y only make the bar grow upwards.
    timer_->setMidpoint(Point(0.5f, 0));
    timer_->setBarChangeRate(Point(0, 1));
    timer_->setPercentage(0);
    timer_->setAnchorPoint(Point(0.5f, 0.5f));
    Size s = getContentSize();
    timer_->setPosition(Point(s.width / 2, s.height / 2));
    addChild(timer_, 1);
  }
  // The normal image is required because the cancel picture takes its position.
  if (!cancel.empty() && getNormalImage()) {
    cancel_ = ImageManager::sprite(cancel);
    if (cancel_) {
      cancel_->setAnchorPoint(Point(0.5f, 0.5f));
      cancel_->setPosition(getNormalImage()->getPosition());
      cancel_->setCascadeColorEnabled(true);
      cancel_->setCascadeOpacityEnabled(true);
      cancel_->setVisible(false);
      addChild(cancel_, 2);
    }
  }
  return true;
}

void MenuItemCooldown::run() {
  showCancel(false);
  // Without a bar there is no cooldown: running_ stays as it was and onFull() is not reached.
  if (!timer_) return;
  // Two fills at once would both write the percentage and would each call onFull().
  timer_->stopActionByTag(kCooldownTag);
  timer_->setPercentage(0);
  auto* seq = engine::Sequence::create({engine::ProgressFromTo::create(duration_, 0, 100),
                                        engine::CallFunc::create([this] { onFull(); })});
  seq->setTag(kCooldownTag);
  timer_->runAction(seq);
  running_ = true;
  updateNormalVisibility();
}

void MenuItemCooldown::stop() {
  showCancel(false);
  stopAllActions();
  if (timer_) {
    // Also ends a press or release scaling in progress on the bar.
    timer_->stopAllActions();
    // Leaves the bar empty, not full, so with a bar present the normal image stays hidden after a
    // stop.
    timer_->setPercentage(0);
  }
  running_ = false;
  updateNormalVisibility();
}

void MenuItemCooldown::showCancel(bool show) {
  cancelShown_ = show;
  if (cancel_) cancel_->setVisible(show);
  updateNormalVisibility();
}

void MenuItemCooldown::updateNormalVisibility() {
  // Visible without a bar or with a full one; at 99 percent it is still hidden.
  if (engine::Node* n = getNormalImage()) n->setVisible(!timer_ || timer_->getPercentage() >= 100.f);
}

// Setting 100 here reveals the normal image but neither runs onFull() nor changes running_.
void MenuItemCooldown::setPercentage(float percent) {
  if (timer_) timer_->setPercentage(percent);
  updateNormalVisibility();
}

void MenuItemCooldown::onFull() {
  running_ = false;
  updateNormalVisibility();
  if (!animationOnFull_.empty()) {
    // Stored frame keys have the form prefix::frame. With animationOnFull_ set to "x", index 1
    // gives "buttoln_skills::button_x_0001.png".
    const std::string base = "buttoln_skills::button_" + animationOnFull_ + "_";
    auto frameName = [&](int i) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d.png", i);
      return base + buf;
    };
    // The first frame stands for the whole set: if it is not stored, the effect is skipped and the
    // callback still runs.
    if (ImageManager::shared().spriteFrame(frameName(1))) {
      int last = strTo<bool>(Config::get("desertBuild")) ? 7 : 17;
      std::vector<std::string> names;
      for (int i = 1; i <= last; ++i) names.push_back(frameName(i));
      IntrusivePtr<engine::Animation> anim = createAnimation(names, 0.5f);
      // Counts the frames actually found, since names that cannot be resolved are left out. This
      // also guards the front() call below against an empty list.
      fullFrames_ = anim ? anim->getFrames().size() : 0;
      if (fullFrames_ > 0) {
        fullSprite_ = engine::Sprite::createWithSpriteFrame(anim->getFrames().front()->getSpriteFrame());
        Size s = getContentSize();
        fullSprite_->setPosition(Point(s.width / 2, s.height / 2));
        addChild(fullSprite_, 3);
        // Plays once, in half a second whatever the number of frames, and then takes the sprite
        // off the button.
        fullSprite_->runAction(
            engine::Sequence::create({engine::Animate::create(anim), engine::RemoveSelf::create(true)}));
      }
    }
  }
  // Comes last, when running_ is already false, so the callback may start the next cooldown with
  // run().
  if (onFullCallback_) onFullCallback_();
}

// The bar's properties are handled here only while a bar exists; otherwise these names go to the
// base class like any other. Every radialtype value except "radial" selects the bar form.
bool MenuItemCooldown::setProperty(const std::string& name, const std::string& value) {
  if (timer_) {
    if (name == "radialtype") {
      timer_->setType(value == "radial" ? engine::ProgressTimer::Type::RADIAL : engine::ProgressTimer::Type::BAR);
      return true;
    }
    if (name == "midpoint") {
      timer_->setMidpoint(strToPoint(value));
      return true;
    }
    if (name == "barchangerate") {
      timer_->setBarChangeRate(strToPoint(value));
      return true;
    }
  }
  return mlMenuItem::setProperty(name, value);
}

void MenuItemCooldown::selected() {
  mlMenuItem::selected();
  // The bar gets its own shrink to 0.8 unless the item has a "selected" event list, which then
  // replaces the effect.
  if (timer_ && getScaleEffect() && !hasEvent("selected")) {
    timer_->stopActionByTag(kScaleActionTag);
    auto* a = engine::EaseIn::create(engine::ScaleTo::create(0.3f, 0.8f), 2.f);
    a->setTag(kScaleActionTag);
    timer_->runAction(a);
  }
}

void MenuItemCooldown::unselected() {
  mlMenuItem::unselected();
  if (timer_ && getScaleEffect() && !hasEvent("unselected")) {
    // Press and release share one tag, so a quick release cancels the unfinished shrink and grows
    // back from the scale reached so far.
    timer_->stopActionByTag(kScaleActionTag);
    auto* a = engine::EaseIn::create(engine::ScaleTo::create(0.3f, 1.0f), 2.f);
    a->setTag(kScaleActionTag);
    timer_->runAction(a);
  }
}
