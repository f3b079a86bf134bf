#pragma once
// Daily gifts outside the levels. DailyRewardInstant: once per calendar day the map shows the
// gift of the current streak of consecutive days. DailyRewardRoulette: a wheel spun once every
// 24 hours for a random gift. Both read "ini/daily_reward/gifts.xml" and share the saved
// "GameOpenLastTime" (seconds since the epoch) and "GameOpenComboCount" (the streak).
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "framework/LayerExt.h"

class DailyReward : public LayerExt {
 public:
  static constexpr const char* kGiftsFile = "ini/daily_reward/gifts.xml";
  static constexpr const char* kPopupFile = "ini/daily_reward/popup.xml";
  using Gift = std::pair<int, int>;  // (type, count)
  struct Time {
    int hours = 0, minutes = 0, seconds = 0;
  };

  bool init() override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;
  virtual Gift generateGift() = 0;
  void giveGift();

  static time_t getLastGiftTime();
  static bool isGifted24hPassed();
  static bool isGiftedToday();
  static bool isGiftedYesterday();
  static int getComboCount();
  static void incComboCount();
  static void resetComboCount();
  static Time getTimeToNight();
  static Time getTimeToNext24hGift();
  // Gift type by the element name of the gift list: gold 0, fuel 1, ticket 6, item1..item5
  // 7..11, anything else 12.
  static int giftType(const std::string& elementName);
  // Pays a gift: a currency or a bonus item.
  static void pay(const Gift& gift);

  const std::vector<Gift>& gifts() const { return gifts_; }
  const Gift& gift() const { return gift_; }

 protected:
  std::vector<Gift> gifts_;
  Gift gift_{0, 0};
};

class DailyRewardInstant : public DailyReward {
 public:
  static IntrusivePtr<DailyRewardInstant> create();
  bool init() override;
  Gift generateGift() override;
  void playIntro();
  void playOutro();
  void cb_close(engine::Ref* sender);
  MenuCallback get_callback_by_description(const std::string& description) override;
  // The streak this window's gift belongs to; stored when the gift is taken.
  int streak() const { return streak_; }

 private:
  bool closed_ = false;
  int streak_ = 0;
};

class DailyRewardRoulette : public DailyReward {
 public:
  static constexpr const char* kLayout = "ini/daily_reward/wheel.xml";
  static IntrusivePtr<DailyRewardRoulette> create();
  bool init() override;
  Gift generateGift() override;
  void update(float dt) override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  int giftIndex() const { return index_; }
  float angle() const { return angle_; }
  engine::Node* spinButton() const { return spin_; }

 private:
  void spin(engine::Ref* sender);
  engine::Node* timer_ = nullptr;
  engine::Node* spin_ = nullptr;
  float angle_ = 0;
  int index_ = 0;
  float elapsed_ = 1;
  bool spinning_ = false;
};
