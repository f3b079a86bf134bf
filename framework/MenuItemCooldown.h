#pragma once
// A skill button that charges: a bar of the cooldown picture fills upward over the cooldown;
// when full it plays its charge animation and calls back. A cancel mark shows while the
// skill is armed.
#include <functional>
#include <string>

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "framework/mlMenuItem.h"

class MenuItemCooldown : public mlMenuItem {
 public:
  static IntrusivePtr<MenuItemCooldown> create(const std::string& normal, const std::string& cooldown, float duration,
                                               const MenuCallback& callback, const std::string& cancel = "");
  MenuItemCooldown() = default;
  bool init(const std::string& normal, const std::string& cooldown, float duration, const MenuCallback& callback,
            const std::string& cancel);

  void run();
  void stop();
  void showCancel(bool show);
  bool isCancelShown() const { return cancelShown_; }
  void setAnimationOnFull(const std::string& name) { animationOnFull_ = name; }
  void setCallbackOnFull(std::function<void()> cb) { onFullCallback_ = std::move(cb); }
  void setPercentage(float percent);
  float getPercentage() const { return timer_ ? timer_->getPercentage() : 0.f; }
  bool isRunning() const { return running_; }
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }
  engine::ProgressTimer* getTimer() const { return timer_.ptr(); }
  engine::Node* getCancelMark() const { return cancel_.ptr(); }
  // The node playing the charge animation while it plays (for tests and tools).
  engine::Sprite* getFullAnimationSprite() const { return fullSprite_.ptr(); }
  std::size_t getFullAnimationFrames() const { return fullFrames_; }

  bool setProperty(const std::string& name, const std::string& value) override;
  using NodeExt::setProperty;
  void selected() override;
  void unselected() override;

 protected:
  void onFull();
  void updateNormalVisibility();

  IntrusivePtr<engine::ProgressTimer> timer_;
  IntrusivePtr<engine::Node> cancel_;
  IntrusivePtr<engine::Sprite> fullSprite_;
  std::size_t fullFrames_ = 0;
  float duration_ = 0;
  bool running_ = false;
  bool cancelShown_ = false;
  std::string animationOnFull_;
  std::function<void()> onFullCallback_;
};
