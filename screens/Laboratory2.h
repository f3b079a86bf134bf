#pragma once
// The laboratory: gold earned on the campaign buys permanent tower levels (1 to 5). One item
// per tower of the catalogue, each refreshed whenever its tower is upgraded.
#include <string>

#include "framework/LayerExt.h"
#include "framework/mlMenuItem.h"

inline constexpr const char* kSoundLabUpgrade = "##sound_labupgrade##";

// A tower's entry: its laboratory level picture and number, and which badge shows (upgrade
// affordable, or buy for a tower not yet available).
class LaboratoryTowerItem : public mlMenuItem {
 public:
  static IntrusivePtr<LaboratoryTowerItem> create();
  LaboratoryTowerItem() = default;
  ~LaboratoryTowerItem() override;
  bool init() override;
  void onEnter() override;
  void fetch();

 private:
  int observerId_ = 0;
};

class Laboratory2 : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/laboratory2/layer.xml";
  static constexpr const char* kItemsFolder = "ini/laboratory2/items/";
  static IntrusivePtr<Laboratory2> create();
  Laboratory2() = default;
  bool init() override;
  bool setProperty(int id, const std::string& value) override;
  bool setProperty(const std::string& name, const std::string& value) override;

  void buildItems();
  // One laboratory level for gold; false when the gold is short (a dialog or the shop then
  // takes over). True also when the screen closed itself for want of a shop.
  bool upgradeTower(const std::string& name);
  // The tower's card with its upgrade button (when "lab_usepopup" is on; otherwise the level
  // is bought at once).
  void showDescription(const std::string& name);
  LaboratoryTowerItem* item(const std::string& name);
  bool useDialog() const { return useDialog_; }

 private:
  engine::Node* scroll_ = nullptr;
  bool useDialog_ = false;
};

// The rule both laboratory screens share: price of the next level, gold check, new level
// stored (notifying the items), gold taken, achievement counted, sound, save. False when the
// gold is short; nothing changes then.
bool laboratoryUpgrade(const std::string& name);
