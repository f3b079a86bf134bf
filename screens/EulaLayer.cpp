/*
 * Asks once for acceptance of the agreement and remembers a yes in the saved data, while a no ends
 * the application.
 */
#include "screens/EulaLayer.h"

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "progress/UserData.h"

IntrusivePtr<EulaLayer> EulaLayer::create() {
  auto layer = make_intrusive<EulaLayer>();
  if (!layer->init()) return {};
  return layer;
}

bool EulaLayer::init() {
  // Both refusals come before any loading, so create() returns empty and the caller has nothing to
  // show.
  if (!strTo<bool>(Config::get("useEula"))) return false;
  if (UserData::shared().get<bool>("eula_accept", false)) return false;
  if (!LayerExt::init()) return false;
  NodeExt::load(kLayout);
  return true;
}

void EulaLayer::accept() {
  auto& ud = UserData::shared();
  // Saved at once, so the answer survives an abrupt exit.
  ud.write<bool>("eula_accept", true);
  ud.save();
  disappearance();
}

void EulaLayer::decline() { engine::Director::getInstance()->end(); }

MenuCallback EulaLayer::get_callback_by_description(const std::string& description) {
  if (description == "yes") return [this](engine::Ref*) { accept(); };
  if (description == "no") return [this](engine::Ref*) { decline(); };
  return LayerExt::get_callback_by_description(description);
}
