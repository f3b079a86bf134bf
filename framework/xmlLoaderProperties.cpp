// The loader's built-in property table.
#include "app/ValueConvert.h"
#include "engine/Node.h"
#include "framework/xmlLoader.h"
#include "framework/xmlLoaderInternal.h"

namespace engine::loader_detail {

namespace {

// Maps property ids to setters on the node, converting the text value on the way. applyProperty is
// the entry: it tries the general node table first and passes ids unknown there to
// applyWidgetProperty. Two results travel back separately: the return value says whether the
// property was handled, and known says whether the id belongs to a table at all.
bool applyNodeProperty(Node* node, int id, const std::string& value, bool& known) {
  switch (id) {
    case xmlLoader::kType: return true;  // read when the node is created
    case xmlLoader::kPos: node->setPosition(strToPoint(value)); return true;
    case xmlLoader::kX: node->setPositionX(strToFloat(value)); return true;
    case xmlLoader::kY: node->setPositionY(strToFloat(value)); return true;
    // The value is read as a point, whose x and y become separate scale factors for the two axes.
    case xmlLoader::kScale: {
      Point s = strToPoint(value);
      node->setScale(s.x, s.y);
      return true;
    }
    case xmlLoader::kRotation: node->setRotation(strToFloat(value)); return true;
    case xmlLoader::kStrech: strechNode(node, strToStrech(value)); return true;
    case xmlLoader::kSize: node->setContentSize(strToSize(value)); return true;
    case xmlLoader::kVisible: node->setVisible(strToBool(value)); return true;
    case xmlLoader::kZ: node->setLocalZOrder(strToInt(value)); return true;
    case xmlLoader::kGlobalZOrder: node->setGlobalZOrder(static_cast<float>(strToInt(value))); return true;
    case xmlLoader::kCenter: node->setAnchorPoint(strToPoint(value)); return true;
    case xmlLoader::kTag: node->setTag(strToInt(value)); return true;
    case xmlLoader::kCascadeColor: node->setCascadeColorEnabled(strToBool(value)); return true;
    case xmlLoader::kCascadeOpacity: node->setCascadeOpacityEnabled(strToBool(value)); return true;
    case xmlLoader::kName: node->setName(value); return true;
    // The cast keeps the low eight bits, so 255 stays 255 but 256 becomes 0.
    case xmlLoader::kOpacity: node->setOpacity(static_cast<uint8_t>(strToInt(value))); return true;
    case xmlLoader::kColor: node->setColor(strToColorRGB(value)); return true;
    case xmlLoader::kAnimation:
      // An action that cannot be built is skipped, yet the property still counts as handled.
      if (IntrusivePtr<Action> a = xmlLoader::load_action(value)) node->runAction(a);
      return true;
    // Returning false with known left set stops applyProperty from trying the widget table.
    case xmlLoader::kPath: return false;  // used when finding the node, no effect here
    case xmlLoader::kTemplate: return false;
    default: known = false; return false;
  }
}

}  // namespace

bool applyProperty(Node* node, int id, const std::string& value, bool& known) {
  known = true;
  bool handled = applyNodeProperty(node, id, value, known);
  if (known) return handled;
  // Set again because the first table cleared it and the second only clears it for ids it lacks.
  // For kFontSize, the node table clears known and the widget table then decides.
  known = true;
  return applyWidgetProperty(node, id, value, known);
}

}  // namespace engine::loader_detail
