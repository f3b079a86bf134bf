/*
 * Builds a scenery node by loading its animation file onto itself and then setting name, position
 * and action; a file that cannot be loaded still leaves a named and placed node.
 */
#include "board/Decoration.h"

#include <pugixml.hpp>

#include "engine/Action.h"
#include "framework/xmlLoader.h"

IntrusivePtr<Decoration> Decoration::create(const std::string& name, const Point& position, const std::string& action) {
  auto d = make_intrusive<Decoration>();
  if (!d->init(name, position, action)) return {};
  return d;
}

bool Decoration::init(const std::string& name, const Point& position, const std::string& action) {
  if (!engine::Node::init()) return false;
  setName(name);
  pugi::xml_document doc;
  if (xmlLoader::loadDocument(doc, "ini/maps/animations/" + name + ".xml")) xmlLoader::load(this, doc.first_child());
  setName(name);  // the animation file's root may name the node otherwise
  startPosition_ = position;
  action_ = action;
  setPosition(position);
  // The node runs a clone, so the loaded action object itself stays untouched.
  if (!action.empty())
    if (IntrusivePtr<engine::Action> a = xmlLoader::load_action(action)) runAction(a->clone());
  return true;
}
