#pragma once
// A screen's layout may name the sprite sheets it shows in an element "resources":
// <resources><atlas path="images/x.plist" name="alias"/></resources>. They load while the
// layout is read, before the nodes that show their frames.
#include <string>

#include <pugixml.hpp>

#include "framework/ImageManager.h"
#include "framework/xmlLoader.h"

// Layout properties of the screens, booked once so the loader hands them over by id.
inline constexpr int kPropertyUseDialog = xmlLoader::kUserProperties + 700;  // "usedialog"
inline void bookScreenProperties() {
  xmlLoader::bookProperty("usedialog", kPropertyUseDialog);
  xmlLoader::bookProperty("useDialog", kPropertyUseDialog);
}

inline void loadLayoutSheets(const pugi::xml_node& resources) {
  for (auto atlas : resources.children("atlas"))
    if (std::string path = xmlLoader::macros::parse(atlas.attribute("path").as_string()); !path.empty())
      ImageManager::shared().load_plist(path, atlas.attribute("name").as_string());
}
