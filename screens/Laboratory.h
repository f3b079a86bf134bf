#pragma once
// The laboratory's first form: a scrolling list with one card per tower. A card shows the
// tower's laboratory level, statistics and picture; its upgrade button asks for confirmation
// (showing what the next level brings), and in the choose-towers mode the card switches the
// tower in or out of the towers taken into battle.
#include <string>

#include "engine/Scene.h"
#include "framework/LayerBlur.h"
#include "framework/ScrollMenu.h"

class Laboratory : public ScrollMenu, public LayerBlur {
 public:
  static constexpr const char* kLayout = "ini/laboratory/laboratory.xml";
  static constexpr const char* kItemLayout = "ini/laboratory/item.xml";

  static IntrusivePtr<Laboratory> create();
  Laboratory() = default;
  bool init() override;
  void onEnter() override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;

  void selectTower(const std::string& name);
  void cb_upgrade(engine::Ref* sender, const std::string& name);
  void cb_confirm(engine::Ref* sender, const std::string& name);
  void cb_cancel(engine::Ref* sender, const std::string& name);
  void cb_info(engine::Ref* sender, const std::string& name);
  void cb_playable(engine::Ref* sender, const std::string& name, bool on);
  // "main" (upgrades) or "select" (choosing the towers taken into battle).
  void setMode(const std::string& mode);
  void cb_close(engine::Ref* sender);
  // One laboratory level for gold; when the gold is short the screen closes and the map
  // offers the shop. Returns whether the level was bought.
  bool upgradeTower(const std::string& name);

  void setIndicator(const std::string& name);
  void setCost(const std::string& name);
  void setParam(const std::string& name, bool next);
  void setIcon(const std::string& name, bool next);
  void setPlayable(const std::string& name);

  mlMenuItem* item(const std::string& name) const { return getItemByName(name); }
  const std::string& mode() const { return mode_; }
  const std::string& selected() const { return selected_; }

  void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;
  bool isBlurActive() override { return getIsUseBlur() && !isRunning(); }
  void visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) override;

 private:
  void buildItems();
  void showConfirm(const std::string& name, bool on);
  void refresh(const std::string& name, bool next);
  void refreshPlayableCount();
  void close();

  std::string mode_ = "main";
  std::string selected_;
  bool closing_ = false;
  bool entered_ = false;
};
