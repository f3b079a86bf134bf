#pragma once
// Two small windows the map opens on its own: asking for a rating (paid once with gold) and
// inviting friends.
#include <string>

#include "framework/LayerExt.h"

class RateMeLayer : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/ratemelayer.xml";
  static constexpr int kAward = 200;
  static IntrusivePtr<RateMeLayer> create();
  RateMeLayer() = default;
  // Fails once the rating was paid ("award_for_rate").
  bool init() override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  void rateme();

 private:
  bool rated_ = false;
};

class InviteLayer : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/invitelayer.xml";
  static IntrusivePtr<InviteLayer> create();
  InviteLayer() = default;
  bool init() override;
  MenuCallback get_callback_by_description(const std::string& description) override;
};

// Inviting has no platform behind it on this build: it only logs.
void tryInviteFriends();
