#pragma once
// The tabbed shop: tabs of offers laid out entirely by "ini/shop2/layer" + index + ".xml".
// Rewarded videos pay a currency, bonus items are bought for gold, a pending gift is taken.
#include <map>
#include <string>
#include <utility>

#include "app/Singlton.h"
#include "framework/LayerExt.h"

class ShopLayer2 : public LayerExt {
 public:
  // The product table of "ini/shop/default_params.xml" (name -> value), read once.
  struct Dispatcher : Singlton<Dispatcher> {
    void onCreate() override;
    int value(const std::string& product) const;
    std::map<std::string, int> products;
  };

  static IntrusivePtr<ShopLayer2> create(int index, int tab);
  // A callback for "shop:2,index:I,tab:T" (opens the shop, or switches its tab); empty otherwise.
  static MenuCallback dispatch_query(const std::string& description);
  static void video(const std::string& name, LayerExt* layer);
  static void videoResult(bool success, int kind, LayerExt* layer);
  // The bonus-item table of "ini/bonusitems.xml": name -> (cost, index).
  static std::map<std::string, std::pair<int, int>> loadBonusItems();

  ShopLayer2() = default;
  bool init(int index, int tab);
  void onEnter() override;
  void onExit() override;
  bool setProperty(int id, const std::string& value) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  MenuCallback get_callback_by_description(const std::string& description) override;

  void openTab(int tab);
  void setBonusesCount();
  int getBonusCount(const std::string& name) const;
  void purchaseItem(const std::string& name);
  void gift(const std::string& name);
  int currentTab() const { return tab_; }

 private:
  std::map<std::string, std::pair<int, int>> bonusItems_;
  bool useDialog_ = false;
  IntrusivePtr<engine::Node> scoreLayer_;
  int tab_ = 0;
};
