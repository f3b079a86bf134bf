#pragma once
// A gift window of the level: at the start of a level's first wave it hands out the next award
// of a fixed sequence (ini/usersgift.xml), one per opening, counted in the saved "gift_counter".
#include <string>
#include <vector>

#include "framework/LayerExt.h"
#include "progress/Award.h"

class UserGifts : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/usersgift.xml";
  // Empty unless "useUsersGift" is on, the layout exists and the next award is a bonus item.
  static IntrusivePtr<UserGifts> create();
  UserGifts() = default;
  bool init() override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  // Pays the current award, counts it and closes the window.
  void getGift();
  const std::vector<IntrusivePtr<Award>>& awards() const { return awards_; }

 private:
  std::vector<IntrusivePtr<Award>> awards_;
  bool taken_ = false;
};
