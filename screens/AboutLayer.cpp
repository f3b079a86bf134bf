/*
 * Loads a window from its layout and turns button descriptions into callbacks.
 */
#include "screens/AboutLayer.h"

#include "engine/Application.h"
#include "engine/FileUtils.h"

IntrusivePtr<AboutLayer> AboutLayer::create() {
  auto layer = make_intrusive<AboutLayer>();
  if (!layer->init()) return {};
  return layer;
}

bool AboutLayer::init() {
  if (!LayerExt::init()) return false;
  // Checked before loading, so a missing layout makes create() return an empty pointer.
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  NodeExt::load(kLayout);
  setDisapparanceOnBackButton();
  return true;
}

MenuCallback AboutLayer::get_callback_by_description(const std::string& description) {
  // The callback holds its own copy of the description, since it runs after this call has
  // returned.
  if (description.find("://") != std::string::npos)
    return [description](engine::Ref*) {
      if (auto* app = engine::Application::getInstance()) app->openURL(description);
    };
  // Everything else, "close" included, is an event list of the layout.
  return [this, description](engine::Ref*) { runEvent(description); };
}
