// Building node trees from layout elements.
#include "framework/xmlLoader.h"

#include <functional>
#include <unordered_map>
#include <vector>

#include "app/ValueConvert.h"
#include "engine/Node.h"
#include "framework/EventBase.h"
#include "framework/Factory.h"
#include "framework/NodeExt.h"
#include "framework/ParamCollection.h"
#include "framework/xmlLoaderInternal.h"

namespace engine {

namespace {

// ---- property names ------------------------------------------------------------------

std::unordered_map<std::string, int>& propertyNames() {
  static std::unordered_map<std::string, int> names = {
      {"type", xmlLoader::kType},
      {"pos", xmlLoader::kPos},
      {"x", xmlLoader::kX},
      {"y", xmlLoader::kY},
      {"scale", xmlLoader::kScale},
      {"rotation", xmlLoader::kRotation},
      {"strech", xmlLoader::kStrech},
      {"size", xmlLoader::kSize},
      {"visible", xmlLoader::kVisible},
      {"z", xmlLoader::kZ},
      {"globalzorder", xmlLoader::kGlobalZOrder},
      {"center", xmlLoader::kCenter},
      {"tag", xmlLoader::kTag},
      {"cascadecolor", xmlLoader::kCascadeColor},
      {"cascadeopacity", xmlLoader::kCascadeOpacity},
      {"name", xmlLoader::kName},
      {"image", xmlLoader::kImage},
      {"blending", xmlLoader::kBlending},
      {"opacity", xmlLoader::kOpacity},
      {"color", xmlLoader::kColor},
      {"animation", xmlLoader::kAnimation},
      {"imageN", xmlLoader::kImageN},
      {"imageS", xmlLoader::kImageS},
      {"imageD", xmlLoader::kImageD},
      {"text", xmlLoader::kText},
      {"font", xmlLoader::kFont},
      {"fontttf", xmlLoader::kFontTTF},
      {"fontsize", xmlLoader::kFontSize},
      {"textwidth", xmlLoader::kTextWidth},
      {"textalign", xmlLoader::kTextAlign},
      {"enableshadow", xmlLoader::kEnableShadow},
      {"disableshadow", xmlLoader::kDisableShadow},
      {"enableoutline", xmlLoader::kEnableOutline},
      {"disableoutline", xmlLoader::kDisableOutline},
      {"enableglow", xmlLoader::kEnableGlow},
      {"disableglow", xmlLoader::kDisableGlow},
      {"callback", xmlLoader::kCallback},
      {"enabled", xmlLoader::kEnabled},
      {"scale_effect", xmlLoader::kScaleEffect},
      {"sound", xmlLoader::kSound},
      {"path", xmlLoader::kPath},
      {"template", xmlLoader::kTemplate},
      {"cols", xmlLoader::kCols},
      {"alignstartpos", xmlLoader::kAlignStartPos},
      {"gridsize", xmlLoader::kGridSize},
      {"scissorrect", xmlLoader::kScissorRect},
      {"scissorenabled", xmlLoader::kScissorEnabled},
      {"scrollenabled", xmlLoader::kScrollEnabled},
      {"allowscrollbyx", xmlLoader::kAllowScrollByX},
      {"allowscrollbyy", xmlLoader::kAllowScrollByY},
      {"progresstype", xmlLoader::kProgressType},
      {"percent", xmlLoader::kPercent},
      {"midpoint", xmlLoader::kMidpoint},
      {"barchangerate", xmlLoader::kBarChangeRate},
      {"useblur", xmlLoader::kUseBlur},
  };
  return names;
}

// ---- callback directory stack --------------------------------------------------------

struct Directory {
  NodeExt* ext;
  IntrusivePtr<Node> hold;  // keeps the node alive while it loads
};

std::vector<Directory>& directories() {
  static std::vector<Directory> d;
  return d;
}

std::string elementPath(const pugi::xml_node& element) {
  std::string path;
  for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent())
    path = path.empty() ? std::string(n.name()) : std::string(n.name()) + "/" + path;
  return path;
}

using loader_detail::apply;

IntrusivePtr<Node> buildNode(const pugi::xml_node& element) {
  std::string type = element.attribute("type").as_string();
  std::string templ = xmlLoader::macros::parse(element.attribute("template").as_string());
  if (templ.empty()) {
    IntrusivePtr<Node> node = Factory::shared().build<Node>(type);
    if (!node) {
      if (!type.empty()) log_once("unknown node type [%s] at [%s]", type.c_str(), elementPath(element).c_str());
      return nullptr;
    }
    apply(node, element, false);
    return node;
  }
  IntrusivePtr<Node> node = xmlLoader::load_node(templ, xmlLoader::macros::none);
  if (node) apply(node, element, true);
  return node;
}

}  // namespace

void loader_detail::apply(Node* node, const pugi::xml_node& element, bool skipTemplate) {
  if (!node || !element) return;
  if (!skipTemplate) {
    std::string templ = element.attribute("template").as_string();
    if (!templ.empty()) xmlLoader::load(node, templ);
  }
  NodeExt* ext = dynamic_cast<NodeExt*>(node);
  if (ext) xmlLoader::bookDirectory(ext);

  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
    xmlLoader::setProperty(node, a.name(), a.value());

  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    std::string name = child.name();
    if (name == "children") {
      xmlLoader::load_children(node, child);
    } else if (name == "items") {
      if (auto* menu = loader_detail::asScrollMenu(node)) xmlLoader::load_scrollmenu_items(menu, child);
    } else if (name == "children_nonscissor") {
      if (auto* menu = loader_detail::asScrollMenu(node)) xmlLoader::load_nonscissor_children(menu, child);
    } else if (name == "actions") {
      if (ext) ext->loadActions(child);
    } else if (name == "events") {
      if (ext) ext->loadEvents(child);
    } else {
      bool handled = ext && ext->loadXmlEntity(name, child);
      if (!handled) log_once("xml node will not reading. path=[%s]", elementPath(child).c_str());
    }
  }

  if (ext) xmlLoader::unbookDirectory(ext);
}

void loader_detail::loadChildSection(Node* parent, const pugi::xml_node& section, const std::function<void(Node*)>& add) {
  for (pugi::xml_node element = section.child("node"); element; element = element.next_sibling("node")) {
    std::string templ = xmlLoader::macros::parse(element.attribute("template").as_string());
    IntrusivePtr<Node> child = xmlLoader::getorbuild_node(parent, element);
    if (!child) continue;
    // A child built from its template already has the template's root applied.
    apply(child, element, !templ.empty());
    if (!child->getParent()) add(child.ptr());
  }
}

// ---- documents and node building -----------------------------------------------------

void xmlLoader::load(Node* node, const std::string& path) {
  if (!node || path.empty()) return;
  pugi::xml_document doc;
  if (!loadDocument(doc, path)) return;
  apply(node, doc.first_child(), false);
}

void xmlLoader::load(Node* node, const pugi::xml_node& element) { apply(node, element, false); }

IntrusivePtr<Node> xmlLoader::load_node(const std::string& path, const std::map<std::string, std::string>& defs) {
  for (auto& [k, v] : defs) macros::set(k, v);
  IntrusivePtr<Node> node;
  pugi::xml_document doc;
  if (!path.empty() && loadDocument(doc, path)) node = load_node(doc.first_child());
  for (auto& kv : defs) macros::erase(kv.first);
  return node;
}

IntrusivePtr<Node> xmlLoader::load_node(const pugi::xml_node& element) {
  if (!element) return nullptr;
  return buildNode(element);
}

IntrusivePtr<Node> xmlLoader::getorbuild_node(Node* parent, const pugi::xml_node& element) {
  std::string templ = macros::parse(element.attribute("template").as_string());
  if (!templ.empty()) return load_node(templ, macros::none);
  std::string path = element.attribute("path").as_string();
  if (!path.empty()) return IntrusivePtr<Node>(getNodeByPath(parent, path));
  std::string name = element.attribute("name").as_string();
  if (!name.empty() && parent) {
    if (Node* existing = parent->getChildByName(name)) return IntrusivePtr<Node>(existing);
  }
  return Factory::shared().build<Node>(element.attribute("type").as_string());
}

void xmlLoader::load_children(Node* parent, const pugi::xml_node& section) {
  if (!parent) return;
  loader_detail::loadChildSection(parent, section, [parent](Node* child) { parent->addChild(child, child->getLocalZOrder()); });
}

// ---- properties ----------------------------------------------------------------------

void xmlLoader::bookProperty(const std::string& name, int id) { propertyNames().emplace(name, id); }

int xmlLoader::strToPropertyType(const std::string& name) {
  auto& names = propertyNames();
  auto it = names.find(name);
  if (it != names.end()) return it->second;
  names.emplace(name, kUnknown);
  return kUnknown;
}

bool xmlLoader::setProperty(Node* node, const std::string& name, const std::string& value) {
  if (!node || name == "template") return false;
  int id = strToPropertyType(name);
  if (setProperty(node, id, value)) return true;
  if (auto* ext = dynamic_cast<NodeExt*>(node)) return ext->setProperty(name, macros::parse(value));
  return false;
}

bool xmlLoader::setProperty(Node* node, int id, const std::string& rawValue) {
  if (!node) return false;
  std::string value = macros::parse(rawValue);
  if (auto* ext = dynamic_cast<NodeExt*>(node)) {
    if (ext->setProperty(id, value)) return true;
  }
  bool known = true;
  bool handled = loader_detail::applyProperty(node, id, value, known);
  if (!known) log_once("property with name[%d] not dispathed node by name[%s]", id, node->getName().c_str());
  return handled;
}

// ---- callback directory stack --------------------------------------------------------

void xmlLoader::bookDirectory(NodeExt* node) {
  if (!node) return;
  directories().push_back({node, IntrusivePtr<Node>(node->as_node_pointer())});
}

void xmlLoader::unbookDirectory(NodeExt* node) {
  auto& d = directories();
  for (auto it = d.rbegin(); it != d.rend(); ++it)
    if (it->ext == node) {
      d.erase(std::next(it).base());
      return;
    }
}

std::size_t xmlLoader::directoryDepth() { return directories().size(); }

namespace loader_detail {

MenuCallback callbackByDescription(const std::string& description) {
  auto& d = directories();
  // Newest first; copy because answering may load further layouts.
  std::vector<Directory> stack(d.rbegin(), d.rend());
  for (auto& entry : stack)
    if (MenuCallback cb = entry.ext->get_callback_by_description(description)) return cb;
  return nullptr;
}

}  // namespace loader_detail

// ---- events and parameters -----------------------------------------------------------

IntrusivePtr<EventBase> xmlLoader::load_event(const pugi::xml_node& element) {
  IntrusivePtr<EventBase> e = EventBase::create(element.name());
  if (!e) {
    log_once("unknown event type [%s] at [%s]", element.name(), elementPath(element).c_str());
    return nullptr;
  }
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
    e->setParam(a.name(), macros::parse(a.value()));
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) e->loadXmlEntity(child.name(), child);
  return e;
}

void xmlLoader::load_paramcollection(ParamCollection& params, const std::string& path) {
  pugi::xml_document doc;
  if (!loadDocument(doc, path)) return;
  load_paramcollection(params, doc.first_child());
}

void xmlLoader::load_paramcollection(ParamCollection& params, const pugi::xml_node& element) {
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    pugi::xml_attribute name = child.attribute("name");
    pugi::xml_attribute value = child.attribute("value");
    std::string key = name ? name.as_string() : child.name();
    std::string text = value ? value.as_string() : child.text().get();
    params.set(key, text, true);
  }
}

}  // namespace engine
