/*
 * Shows a button for a coming wave at its road point, with a ring that fills during the countdown
 * and an arrow for when the point lies outside the margins. init() builds the pictures; update()
 * then places the icon, turns the arrow and starts the ring. A click, the full ring or, without a
 * ring, the elapsed time leads to press(), and pressed_ lets the first of them win.
 */
#include "gamescene/WaveIcon.h"

#include <algorithm>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "framework/ImageManager.h"

namespace {
constexpr float kMarginX = 150;
constexpr float kMarginY = 120;
constexpr float kArrowOffset = 35;
constexpr float kArrowSwing = 10;
constexpr float kBeat = 0.5f;  // the pulse and the arrow's swing, each a full cycle

std::string picture(const std::string& file) { return Config::get("resourceGameSceneFolder") + file; }
}  // namespace

IntrusivePtr<WaveIcon> WaveIcon::create(const Point& roadPoint, float delay, float cooldown, UnitLayer layer,
                                        engine::Node* map, Press onPress) {
  auto icon = make_intrusive<WaveIcon>();
  if (!icon->init(roadPoint, delay, cooldown, layer, map, std::move(onPress))) return {};
  return icon;
}

// In a window 1000 wide, x stays within 150 to 850, so 1200 becomes 850. In one 200 wide the upper
// bound would be 50; std::max lifts it to 150, since std::clamp needs its lower bound not to
// exceed the upper.
Point WaveIcon::clampToWindow(const Point& p, const Size& w) {
  return Point(std::clamp(p.x, kMarginX, std::max(kMarginX, w.width - kMarginX)),
               std::clamp(p.y, kMarginY, std::max(kMarginY, w.height - kMarginY)));
}

bool WaveIcon::init(const Point& roadPoint, float delay, float cooldown, UnitLayer layer, engine::Node* map, Press onPress) {
  if (!engine::Menu::init()) return false;
  roadPoint_ = roadPoint;
  duration_ = std::max(0.f, delay);
  // The icon stays hidden for the shorter of the two times, and the ring then runs for the full
  // delay. With delay 10 and cooldown 3 it appears after 3 seconds and fires at about 13.
  hidden_ = std::max(0.f, std::min(delay, cooldown));
  map_ = map;
  onPress_ = std::move(onPress);
  setName("waveicon");

  button_ = mlMenuItem::create(picture(layer == UnitLayer::sky ? "wave_direction0.png" : "wave_direction1.png"),
                               [this](engine::Ref*) { this->press(); });
  // The button picture is required; a missing ring or arrow picture is tolerated.
  if (!button_) return false;
  button_->setName("button");
  button_->setSound("Click");
  button_->setPosition(Point());
  addChild(button_, 1);
  button_->runAction(engine::RepeatForever::create(engine::Sequence::createWithTwoActions(
      engine::ScaleTo::create(kBeat / 2, 1.05f), engine::ScaleTo::create(kBeat / 2, 1.f))));

  if (IntrusivePtr<engine::Sprite> ring = ImageManager::sprite(picture("wave_direction3.png"))) {
    ring_ = engine::ProgressTimer::create(ring);
    ring_->setType(engine::ProgressTimer::Type::RADIAL);
    ring_->setPercentage(0);
    ring_->setName("ring");
    button_->addChild(ring_, 1);
    ring_->setPosition(Point(button_->getContentSize().width / 2, button_->getContentSize().height / 2));
  }

  arrow_ = engine::Node::create();
  arrow_->setName("arrow");
  addChild(arrow_, 0);
  if (IntrusivePtr<engine::Sprite> tip = ImageManager::sprite(picture("wave_direction2.png"))) {
    tip->setName("tip");
    tip->setPosition(Point(kArrowOffset, 0));
    arrow_->addChild(tip);
    tip->runAction(engine::RepeatForever::create(engine::Sequence::createWithTwoActions(
        engine::EaseInOut::create(engine::MoveBy::create(kBeat / 2, Point(kArrowSwing, 0)), 2),
        engine::EaseInOut::create(engine::MoveBy::create(kBeat / 2, Point(-kArrowSwing, 0)), 2))));
  }

  setVisible(false);
  scheduleUpdate();
  // Places the icon and turns its arrow before the first frame.
  update(0);
  return true;
}

void WaveIcon::update(float dt) {
  if (pressed_) return;
  elapsed_ += dt;
  const Size window = engine::Director::getInstance()->getVisibleSize();
  // Converted again on each update, so the icon follows a map that is moved or scaled.
  const Point real = map_ ? map_->convertToWorldSpace(roadPoint_) : roadPoint_;
  const Point at = clampToWindow(real, window);
  setPosition(at);
  const Point towards = real - at;
  if (arrow_) {
    // The difference is zero unless clamping moved the icon. With the point at x 1200 and the icon
    // at 850 it is 350 to the right, and the arrow shows.
    arrow_->setVisible(towards.x != 0 || towards.y != 0);
    arrow_->setRotation(getDirectionByVector(towards));
  }
  const bool visible = elapsed_ > hidden_;
  setVisible(visible);
  // Without its ring picture the icon still starts the wave when the pre-delay is over.
  if (!ring_ && duration_ > 0 && elapsed_ >= hidden_ + duration_) {
    press();
    return;
  }
  // shown_ makes the ring start a single time, although this runs every frame.
  if (!visible || shown_) return;
  shown_ = true;
  if (!ring_) return;
  if (duration_ > 0) {
    ring_->runAction(engine::Sequence::createWithTwoActions(engine::ProgressFromTo::create(duration_, 0, 100),
                                                            engine::CallFunc::create([this] { this->press(); })));
  } else {
    // With no delay there is no countdown: the ring is full at once and the icon waits for a
    // click.
    ring_->setPercentage(100);
  }
}

// Skips the rest of the hidden time without ever turning the clock back. The test in update() is
// strict, so the icon appears on the next update with a positive step.
void WaveIcon::setActive() { elapsed_ = std::max(elapsed_, hidden_); }

void WaveIcon::press() {
  if (pressed_) return;
  // Set before the callback, which may call press() again or remove the icon; keep covers the
  // removal. The callback gets the elapsed and full times, so it can tell how early the press
  // came.
  pressed_ = true;
  IntrusivePtr<WaveIcon> keep(this);
  if (onPress_) onPress_(this, elapsed_, duration_);
}
