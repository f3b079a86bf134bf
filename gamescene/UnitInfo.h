#pragma once
// The icon that appears the first time a new kind of enemy enters a level; pressing it opens
// that enemy's page ("ini/tutorial/units/" + name + ".xml") and the icon goes away.
#include <string>

#include "engine/Menu.h"
#include "framework/IntrusivePtr.h"
#include "framework/NodeExt.h"

class UnitInfo : public engine::Menu, public NodeExt {
 public:
  static constexpr const char* kFolder = "ini/tutorial/units/";
  static IntrusivePtr<UnitInfo> create(const std::string& unitName);
  UnitInfo() = default;
  bool init(const std::string& unitName);
  using engine::Menu::init;

  void cb_click(engine::Ref* sender);
  MenuCallback get_callback_by_description(const std::string& name) override;
  const std::string& getFile() const { return file_; }

 private:
  std::string file_;
};
