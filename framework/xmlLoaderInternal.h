#pragma once
// Pieces of the loader shared between its source files.
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "framework/NodeExt.h"

class ScrollMenu;

namespace engine {
class Action;
class Node;
}  // namespace engine

namespace engine::loader_detail {

// Applies a layout element to a node; skipTemplate when the node was already built from the
// element's template (so that the template's root is applied once, not twice).
void apply(engine::Node* node, const pugi::xml_node& element, bool skipTemplate);
// The same with the element's "template" attribute (as written) already read; "" applies none.
void applyWithTemplate(engine::Node* node, const pugi::xml_node& element, const char* templ);
// Builds (or finds) the node of every "node" element of a section, applies the element and
// hands nodes that have no parent yet to add.
using AddChild = void (*)(engine::Node* parent, engine::Node* child);
void loadChildSection(engine::Node* parent, const pugi::xml_node& section, AddChild add);
ScrollMenu* asScrollMenu(engine::Node* node);
// setProperty by name for a node whose extension (or null) is already known.
bool setPropertyOfLoadingNode(engine::Node* node, NodeExt* ext, const char* name, const char* value);
// Every attribute of element as a property, in document order.
void setPropertiesOfLoadingNode(engine::Node* node, NodeExt* ext, const pugi::xml_node& element);
// The callback the loading layouts answer for a description, newest first.
MenuCallback callbackByDescription(const std::string& description);

// "Animate[delay,[frames...]]": a frame animation, cached by its frame specification.
engine::Action* buildAnimate(float frameDelay, const std::string& specification);
// "Text[duration,value,prefix,suffix]": a counting label action.
engine::Action* buildActionText(float duration, float value, const std::string& prefix, const std::string& suffix);
// The built-in property table for one property id; false when not handled.
// known is cleared for an id that is not in the table.
bool applyProperty(engine::Node* node, int id, const std::string& value, bool& known);
// The part of the table for sprites, labels, menu items, scroll menus, progress bars and
// blurred layers; known is cleared for an id that is none of theirs.
bool applyWidgetProperty(engine::Node* node, int id, const std::string& value, bool& known);

}  // namespace engine::loader_detail
