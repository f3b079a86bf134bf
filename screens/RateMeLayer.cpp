/*
 * Builds two popup layers from XML layouts, whose buttons reach the code through
 * get_callback_by_description and whose animations are events run by name. The rating popup pays
 * its gold, stores a flag in UserData and then opens the application store; that flag also stops
 * the popup from being created again. The invite popup keeps no state.
 */
#include "screens/RateMeLayer.h"

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "services/PlatformAgent.h"
#include "services/ServiceLocator.h"

void tryInviteFriends() { engine::log("tryInviteFriends"); }

IntrusivePtr<RateMeLayer> RateMeLayer::create() {
  auto layer = make_intrusive<RateMeLayer>();
  if (!layer->init()) return {};
  return layer;
}

bool RateMeLayer::init() {
  if (!LayerExt::init()) return false;
  // Checked before the layout loads, so create() returns empty for a player who was already paid
  // and callers must test its result.
  if (UserData::shared().get<bool>("award_for_rate", false)) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  NodeExt::load(kLayout);
  setDisapparanceOnBackButton();
  runEvent("onenter");
  return true;
}

void RateMeLayer::rateme() {
  // The award is paid once, even when the button is pressed again before the window goes.
  if (rated_ || UserData::shared().get<bool>("award_for_rate", false)) return;
  // Set before the event and the payment, so a second press stops at the check above.
  rated_ = true;
  runEvent("rateme");
  ScoreCounter::shared().addMoney(currency::kGold, kAward, true);
  UserData::shared().write<bool>("award_for_rate", true);
  // Saves the gold and the flag together, after both have changed.
  UserData::shared().save();
  ServiceLocator::getAnalytics()->trackEvent("Rate", "Rate", "", 0);
  // The store opens 0.1 s later, once the event has started and the award is saved.
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.1f),
                                                   engine::CallFunc::create([] { cb_open_application_store(); })));
}

MenuCallback RateMeLayer::get_callback_by_description(const std::string& d) {
  if (d == "rateme") return [this](engine::Ref*) { rateme(); };
  if (d == "close")
    return [this](engine::Ref*) {
      ServiceLocator::getAnalytics()->trackEvent("Rate Layer", "Decline", "", 0);
      runEvent("onexit");
    };
  return LayerExt::get_callback_by_description(d);
}

IntrusivePtr<InviteLayer> InviteLayer::create() {
  auto layer = make_intrusive<InviteLayer>();
  if (!layer->init()) return {};
  return layer;
}

bool InviteLayer::init() {
  if (!LayerExt::init()) return false;
  NodeExt::load(kLayout);
  setDisapparanceOnBackButton();
  runEvent("onenter");
  return true;
}

MenuCallback InviteLayer::get_callback_by_description(const std::string& d) {
  // Inviting runs no exit event here; closing has its own button.
  if (d == "invite")
    return [this](engine::Ref*) {
      runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.1f),
                                                       engine::CallFunc::create([] { tryInviteFriends(); })));
    };
  if (d == "close")
    return [this](engine::Ref*) {
      ServiceLocator::getAnalytics()->trackEvent("Invite Layer", "Close", "", 0);
      runEvent("onexit");
    };
  return LayerExt::get_callback_by_description(d);
}
