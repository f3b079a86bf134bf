#pragma once
// The list shop: a scrolling list with the pending gift, a free-fuel and a free-gold offer
// (rewarded videos paying the amounts of the product table "ini/shop/default_params.xml").
// The map uses it when "shopversion" is below 2; the game scene's shop button always does.
#include <map>
#include <string>

#include "framework/LayerExt.h"
#include "framework/ScrollMenu.h"

// After a rewarded video that did not play: when the ads service has no video at all, tells the
// player so ("No ads available. Please try again later."); a video closed early says nothing.
void tellWhenNoRewardedVideo();

class ShopLayer : public ScrollMenu {
 public:
  static constexpr const char* kLayout = "ini/shop/shop.xml";
  static constexpr const char* kProducts = "ini/shop/default_params.xml";
  static constexpr float kVisibleHeight = 464.f;

  // freeFuel / freeGold offer those videos (each also needs its configuration switch);
  // flag has no effect; keepOpen keeps the window open after the gift was taken.
  static IntrusivePtr<ShopLayer> create(bool freeFuel, bool freeGold, bool flag, bool keepOpen);

  ShopLayer() = default;
  bool init(bool freeFuel, bool freeGold, bool flag, bool keepOpen);
  void onEnter() override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;

  void request(engine::Ref* sender, const std::string& name);
  void show_video(engine::Ref* sender, bool fuel);
  void show_video_finished(bool success, bool fuel);
  void close(engine::Ref* sender);
  void fadeenter();
  void fadeexit();

  // What a product pays (0 when the table does not name it).
  int product(const std::string& name) const;
  // Reading state (tests).
  mlMenuItem* entry(const std::string& name) const { return getItemByName(name); }
  bool isWaitingForVideo() const { return waiting_; }

 private:
  IntrusivePtr<mlMenuItem> buildEntry(const std::string& name);

  std::map<std::string, int> products_;
  IntrusivePtr<LayerExt> blockLayer_;
  bool keepOpen_ = false;
  bool closing_ = false;
  bool entered_ = false;
  bool waiting_ = false;
};
