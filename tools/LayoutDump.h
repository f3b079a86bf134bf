#pragma once
// JSON form of loaded node trees for the tool commands.
#include <nlohmann/json.hpp>

namespace engine {
class Node;
}

namespace tool {

nlohmann::json dumpNode(engine::Node* node);
// Adds what a sprite, label, menu item, scroll menu or progress bar shows to j.
void dumpWidgetState(engine::Node* node, nlohmann::json& j);

}  // namespace tool
