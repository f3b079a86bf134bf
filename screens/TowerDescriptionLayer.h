#pragma once
// The laboratory's tower card: the tower's statistics at its laboratory level, what the next
// level adds and its price, with a button that buys that level.
#include <functional>
#include <string>

#include "engine/Scene.h"
#include "framework/LayerBlur.h"
#include "framework/LayerExt.h"

class TowerDescriptionLayer : public LayerExt, public LayerBlur {
 public:
  using Upgrade = std::function<bool()>;
  static constexpr const char* kLayout = "ini/laboratory2/itemDescription.xml";

  // Empty unless the configuration switch "lab_usepopup" is on and the layout exists.
  static IntrusivePtr<TowerDescriptionLayer> create(const std::string& name, Upgrade upgrade,
                                                    const std::string& file = kLayout);
  TowerDescriptionLayer() = default;
  bool init(const std::string& name, Upgrade upgrade, const std::string& file);
  MenuCallback get_callback_by_description(const std::string& description) override;
  // The upgrade button: buys the level and closes the card when that happened.
  void cb_upgrade(engine::Ref* sender);
  const std::string& towerName() const { return name_; }

  void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;
  bool isBlurActive() override { return getIsUseBlur() && !isRunning(); }
  void visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) override;

 private:
  std::string name_;
  Upgrade upgrade_;
};
