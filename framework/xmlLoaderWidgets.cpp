// Loader support for the engine's visible types (sprites, labels, menus, progress bars) and
// the game's widgets. They come with the engine's visible half; until then layouts build
// plain nodes only and these names are not booked.
#include "app/ValueConvert.h"
#include "engine/Node.h"
#include "framework/Factory.h"
#include "framework/FactoryWidgets.h"
#include "framework/xmlLoader.h"
#include "framework/xmlLoaderInternal.h"

void bookVisibleType(Factory&, const std::string&) {}

namespace engine::loader_detail {
bool applyWidgetProperty(engine::Node*, int, const std::string&, bool& known) {
  known = false;
  return false;
}
ScrollMenu* asScrollMenu(engine::Node*) { return nullptr; }
engine::Action* buildAnimate(float, const std::string& spec) {
  log_once("Animate is not available in this build: [%s]", spec.c_str());
  return nullptr;
}
engine::Action* buildActionText(float, float, const std::string&, const std::string&) {
  log_once("the counting text action is not available in this build");
  return nullptr;
}
}  // namespace engine::loader_detail

namespace engine {
void xmlLoader::load_scrollmenu_items(ScrollMenu*, const pugi::xml_node&) {}
void xmlLoader::load_nonscissor_children(ScrollMenu*, const pugi::xml_node&) {}
}  // namespace engine
