#pragma once
// The item shop: a scrolling list of the bonus items of "ini/bonusitems.xml", each bought for
// gold. Opened from the map's "itemshop" button and from the bonus box inside a level. The
// bought items are counted in the saved data ("bonusitem" + slot) and spent from the bonus box.
#include <map>
#include <string>
#include <utility>

#include "framework/ScrollMenu.h"

class ItemShop : public ScrollMenu {
 public:
  static constexpr const char* kLayout = "ini/itemshop/itemshop.xml";
  static constexpr const char* kItemLayout = "ini/itemshop/item.xml";
  static constexpr const char* kFlyLayout = "ini/itemshop/itemfly.xml";
  // The list's visible height before scaling.
  static constexpr float kVisibleHeight = 464.f;

  static IntrusivePtr<ItemShop> create();
  // Builds the shop and pushes it on the running scene (a SmartScene); false when either fails.
  static bool open();

  ItemShop() = default;
  bool init() override;
  void onEnter() override;
  void onExit() override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;

  void loadDefaultValues();
  IntrusivePtr<mlMenuItem> buildItem(const std::string& name);
  int getCost(const std::string& name) const;
  // One item for gold; false when the gold is short (a tutorial or the gold page then takes over).
  bool cb_buy(engine::Ref* sender, const std::string& name);
  // Turns an entry between its offer face ("main") and its description face ("info").
  void cb_info(engine::Ref* sender, const std::string& name);
  void runFly(const std::string& name);
  void cb_close(engine::Ref* sender);
  void fadeenter();
  void fadeexit();

  // Reading state (tests).
  const std::map<std::string, std::pair<int, int>>& items() const { return items_; }
  mlMenuItem* entry(const std::string& name) const { return getItemByName(name); }

 private:
  void refreshCount(engine::Node* entry, const std::string& name);
  void openGoldPage();

  std::map<std::string, std::pair<int, int>> items_;  // name -> (cost, slot)
  IntrusivePtr<engine::Node> scoreLayer_;
  bool closing_ = false;
  bool entered_ = false;
};
