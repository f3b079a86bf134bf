#pragma once
// A hero's portrait button in the level: its health bar (which refills while the hero lies
// dead), the cancel mark while the hero is selected, and a resurrection paid in gold.
#include <string>

#include "engine/ProgressTimer.h"
#include "framework/IntrusivePtr.h"
#include "framework/mlMenuItem.h"

class Hero;

class HeroIcon : public mlMenuItem {
 public:
  static IntrusivePtr<HeroIcon> create(const std::string& heroName, const MenuCallback& callback);
  HeroIcon() = default;
  ~HeroIcon() override;
  bool init(const std::string& heroName, const MenuCallback& callback);

  void setHero(IntrusivePtr<Hero> hero);
  Hero* getHero() const { return hero_.ptr(); }
  void listenHeroHealth(float current, float maximum);
  void showCancel(bool on);
  bool isCancelShown() const { return cancel_ && cancel_->isVisible(); }
  void setEnabled(bool on) override;
  // Pays the resurrection from campaign gold; true when the hero rises. From the button and
  // with dialogs on, missing gold offers the shop and the payment is retried on return.
  bool resurrect(bool fromButton);
  bool isResurrectionPending() const { return pending_; }
  bool getUseDialog() const { return useDialog_; }

  engine::ProgressTimer* getHealthBar() const { return bar_.ptr(); }
  engine::Node* getCancelMark() const { return cancel_.ptr(); }
  engine::Node* getResurrectionMenu() const { return resurrectionMenu_; }
  engine::Node* getResurrectionCost() const { return resurrectionCost_; }

  void onEnter() override;
  bool setProperty(int id, const std::string& value) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  using NodeExt::setProperty;
  MenuCallback get_callback_by_description(const std::string& name) override;

 private:
  void stopListening();

  IntrusivePtr<Hero> hero_;
  IntrusivePtr<engine::ProgressTimer> bar_;
  IntrusivePtr<engine::Node> cancel_;
  engine::Node* resurrectionMenu_ = nullptr;
  engine::Node* resurrectionCost_ = nullptr;
  std::string pictureNormal_, pictureSelected_;
  bool useDialog_ = false;
  bool pending_ = false;
};
