/*
 * Shows a unit's icon and swaps it for the unit's page on a click. init() stores the page's path
 * and loads the icon layout shared by all units, whose "showinfo" callback leads to cb_click().
 */
#include "gamescene/UnitInfo.h"

#include "app/GameTypes.h"
#include "framework/xmlLoader.h"
#include "gamescene/Tutorial.h"

IntrusivePtr<UnitInfo> UnitInfo::create(const std::string& unitName) {
  auto info = make_intrusive<UnitInfo>();
  if (!info->init(unitName)) return nullptr;
  return info;
}

bool UnitInfo::init(const std::string& unitName) {
  if (!engine::Menu::init() || !NodeExt::init()) return false;
  setName("unitinfo_" + unitName);
  setPosition(Point());
  file_ = std::string(kFolder) + unitName + ".xml";
  // The icon's layout may show the unit by its name.
  xmlLoader::macros::set("unitinfo_name", unitName);
  NodeExt::load(kFolder, "unitinfoicon.xml");
  xmlLoader::macros::erase("unitinfo_name");
  return true;
}

void UnitInfo::cb_click(engine::Ref*) {
  IntrusivePtr<UnitInfo> keep(this);
  // The page is not attached here; its own layout has to do that through "parent" or
  // "asblockinglayer", or it is released after this statement.
  if (IntrusivePtr<Tutorial> page = Tutorial::create(file_)) page->enter();
  removeFromParent();
}

MenuCallback UnitInfo::get_callback_by_description(const std::string& name) {
  if (name == "showinfo") return [this](engine::Ref* sender) { cb_click(sender); };
  return NodeExt::get_callback_by_description(name);
}
