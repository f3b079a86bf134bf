// Building node trees from layout elements.
#include "framework/xmlLoader.h"

#include <functional>
#include <cstring>
#include <string_view>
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

// Property names to ids: an open-addressing table hashed while the name is scanned, since
// every attribute of every layout passes through here.
class NameTable {
 public:
  NameTable(std::initializer_list<std::pair<const char*, int>> names) {
    // Positions are found by masking with the size minus one, so the number of slots must be a
    // power of two; grow keeps this by doubling.
    slots_.resize(512);
    for (auto& [n, id] : names) insert(n, id);
  }
  // The id of name, or -1 when absent.
  int find(const char* name) const {
    size_t len;
    uint32_t h = hash(name, len);
    // Linear probing from the hashed slot, wrapping round at the end. The search stops at the
    // first unused slot, which must exist: insert keeps at least half of the table free, and no
    // entry is ever removed.
    for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[i];
      if (!s.used) return -1;
      // Different names can share a hash, since only the length and three characters enter it:
      // "scale" and "scene" collide, and only the full comparison tells them apart.
      if (s.hash == h && s.name.size() == len && std::memcmp(s.name.data(), name, len) == 0) return s.id;
    }
  }
  // Adds name unless present (an existing name keeps its id).
  void insert(const std::string& name, int id) {
    if (find(name.c_str()) != -1) return;
    // With 512 slots the 256th name still fits, as 256 * 2 is not above 512; the 257th gives 514
    // and doubles the table to 1024 before it is placed.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(name, id);
  }
  // A booking: like insert, but a name only remembered as unknown (met in a layout before
  // its owner booked it) takes the booked id, or it would stay unknown for good.
  void book(const std::string& name, int id) {
    size_t len;
    uint32_t h = hash(name.c_str(), len);
    for (size_t i = h & (slots_.size() - 1); slots_[i].used; i = (i + 1) & (slots_.size() - 1)) {
      Slot& s = slots_[i];
      if (s.hash == h && s.name == name) {
        // Only a remembered unknown gives way. A name that already has a real id keeps it, so a
        // second booking with another id has no effect.
        if (s.id == xmlLoader::kUnknown) s.id = id;
        return;
      }
    }
    insert(name, id);
  }

 private:
  struct Slot {
    std::string name;
    uint32_t hash = 0;
    int id = 0;
    bool used = false;
  };
  // Length, first, second and last character: cheap, and distinct enough for property names.
  static uint32_t hash(const char* s, size_t& len) {
    const char* p = s;
    while (*p) ++p;
    len = static_cast<size_t>(p - s);
    // An empty name has no first or last character to read, so it leaves before the lines below
    // index into it.
    if (len == 0) return 0;
    uint32_t h = static_cast<uint32_t>(len) * 2654435761u;
    h ^= static_cast<unsigned char>(s[0]) * 40503u;
    h ^= static_cast<unsigned char>(s[len - 1]) * 9973u;
    if (len > 1) h ^= static_cast<unsigned char>(s[1]) * 131u;
    // A table of 512 slots uses only the low 9 bits, so the higher bits are folded down into them.
    return h ^ (h >> 9);
  }
  // Expects that name is absent and that a slot is free; it checks neither, and without a free
  // slot its probing would never end.
  void place(const std::string& name, int id) {
    size_t len;
    uint32_t h = hash(name.c_str(), len);
    size_t i = h & (slots_.size() - 1);
    while (slots_[i].used) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = Slot{name, h, id, true};
    ++count_;
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.size() * 2);
    // place counts each name again as it moves, so the count has to restart from zero.
    count_ = 0;
    for (auto& s : old)
      if (s.used) place(s.name, s.id);
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

NameTable& propertyNames() {
  // Built on the first call, so a booking made while other static objects are being set up finds
  // the table ready.
  static NameTable names = {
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

// Walks up from the element and puts each parent's name in front, stopping at the document itself,
// which is not an element: a node in the children section of a root called node gives
// "node/children/node".
std::string elementPath(const pugi::xml_node& element) {
  std::string path;
  for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent())
    path = path.empty() ? std::string(n.name()) : std::string(n.name()) + "/" + path;
  return path;
}

using loader_detail::apply;

// Builds a node either from its type or from a template. With a template the type attribute is
// ignored: the template's document decides the type, and this element's properties and children
// are then applied over the result.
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
  // The template's root has already been applied during the build, so applying it again here would
  // load its children and events a second time.
  if (node) apply(node, element, true);
  return node;
}

}  // namespace

void loader_detail::apply(Node* node, const pugi::xml_node& element, bool skipTemplate) {
  if (!node || !element) return;
  applyWithTemplate(node, element, skipTemplate ? "" : element.attribute("template").as_string());
}

// Applies an element in a fixed order: template, attributes, then child sections. Because the
// template goes first, an attribute of the element overrides the same one from the template. A
// template whose root names another template is handled by the same route, the innermost being
// applied first.
void loader_detail::applyWithTemplate(Node* node, const pugi::xml_node& element, const char* templ) {
  if (!node || !element) return;
  if (*templ) xmlLoader::load(node, std::string(templ));
  NodeExt* ext = dynamic_cast<NodeExt*>(node);
  // Booked before any property is set, so that a callback description met in this element or in
  // its descendants can be answered by this node.
  if (ext) xmlLoader::bookDirectory(ext);

  loader_detail::setPropertiesOfLoadingNode(node, ext, element);

  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    std::string name = child.name();
    if (name == "children") {
      xmlLoader::load_children(node, child);
    } else if (name == "items") {
      // An items or children_nonscissor section on a node that is not a scroll menu is skipped
      // without a log entry.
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

  // Unbooked only after the children are loaded, since they look up callbacks through this node
  // too. A return added between the two calls would leave the node on the stack and keep it alive.
  if (ext) xmlLoader::unbookDirectory(ext);
}

namespace {

// Children of a section's parent by name, so that finding a reused child does not scan the
// children once per element. Rebuilt whenever the parent's children changed behind it.
class ChildIndex {
 public:
  explicit ChildIndex(Node* parent) : parent_(parent) {}
  Node* find(const std::string& name) {
    // The index is built at the first search, so a section whose elements never search by name
    // pays nothing for it.
    if (!built_ || parent_->getChildrenCount() != count_) rebuild();
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
  }
  void added(Node* child) {
    // Before the first build there is nothing to update, as that build will read this child from
    // the parent anyway.
    if (!built_) return;
    byName_.emplace(child->getName(), child);
    ++count_;
  }

 private:
  void rebuild() {
    byName_.clear();
    // emplace does not overwrite, so among children with the same name the first one in the
    // parent's order is found.
    for (Node* c : parent_->getChildren()) byName_.emplace(c->getName(), c);
    count_ = parent_->getChildrenCount();
    built_ = true;
  }
  Node* parent_;
  std::unordered_map<std::string, Node*> byName_;
  size_t count_ = 0;
  bool built_ = false;
};

// The four attributes that decide how an element's node is found or built, in one pass.
struct Steering {
  // These pointers lead into the parsed document, or to an empty literal when the attribute is
  // absent. They are never null, but they must not be used after the document is gone.
  const char* type = "";
  const char* name = "";
  const char* path = "";
  const char* templ = "";
  explicit Steering(const pugi::xml_node& element) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
      const char* n = a.name();
      // Switching on the first letter spares most attributes a string comparison.
      switch (n[0]) {
        case 't':
          if (std::strcmp(n, "type") == 0) type = a.value();
          else if (std::strcmp(n, "template") == 0) templ = a.value();
          break;
        case 'n':
          if (std::strcmp(n, "name") == 0) name = a.value();
          break;
        case 'p':
          if (std::strcmp(n, "path") == 0) path = a.value();
          break;
        default:
          break;
      }
    }
  }
};

// The sources are tried in a fixed order: template, path, name, type. A template always makes a
// new node. A path only looks up an existing one and never falls back to building, while a name
// that matches no child does fall back to the type.
IntrusivePtr<Node> findOrBuild(Node* parent, const Steering& st, const std::string& templ, ChildIndex* index) {
  if (!templ.empty()) return xmlLoader::load_node(templ, xmlLoader::macros::none);
  if (*st.path) return IntrusivePtr<Node>(getNodeByPath(parent, st.path));
  if (*st.name && parent) {
    std::string name = st.name;
    Node* existing = index ? index->find(name) : parent->getChildByName(name);
    if (existing) return IntrusivePtr<Node>(existing);
  }
  return Factory::shared().buildNode(st.type);
}

}  // namespace

// Handles the elements called node in a section, reusing an existing child or building a new one.
// An element that yields no node is skipped and the rest still load. How a new child is attached
// is left to add, which differs between kinds of section.
void loader_detail::loadChildSection(Node* parent, const pugi::xml_node& section, AddChild add) {
  ChildIndex index(parent);
  for (pugi::xml_node element = section.child("node"); element; element = element.next_sibling("node")) {
    Steering st(element);
    std::string templ = *st.templ ? xmlLoader::macros::parse(st.templ) : std::string();
    IntrusivePtr<Node> child = findOrBuild(parent, st, templ, &index);
    if (!child) continue;
    // A child built from its template already has the template's root applied.
    applyWithTemplate(child, element, templ.empty() ? st.templ : "");
    // A node that already has a parent was found, not built, and stays where it is. Attaching
    // comes after the properties because load_children passes on the z order they set, and the
    // index files the child under the name they gave it.
    if (!child->getParent()) {
      add(parent, child.ptr());
      // add may attach the child to some other node, and the index must list only direct children
      // of parent.
      if (child->getParent() == parent) index.added(child.ptr());
    }
  }
}

// ---- documents and node building -----------------------------------------------------

void xmlLoader::load(Node* node, const std::string& path) {
  if (!node || path.empty()) return;
  pugi::xml_document doc;
  // A document that cannot be loaded leaves the node as it was.
  if (!loadDocument(doc, path)) return;
  apply(node, doc.first_child(), false);
}

void xmlLoader::load(Node* node, const pugi::xml_node& element) { apply(node, element, false); }

IntrusivePtr<Node> xmlLoader::load_node(const std::string& path, const std::map<std::string, std::string>& defs) {
  // The definitions stay set for the whole build, so templates and children loaded on the way see
  // them too. They are erased afterwards even if the document did not load.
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

// Only finds or builds the node: applying the element's properties and attaching the node are left
// to the caller. No index is passed, because a single search would not repay building one.
IntrusivePtr<Node> xmlLoader::getorbuild_node(Node* parent, const pugi::xml_node& element) {
  Steering st(element);
  return findOrBuild(parent, st, macros::parse(st.templ), nullptr);
}

void xmlLoader::load_children(Node* parent, const pugi::xml_node& section) {
  if (!parent) return;
  loader_detail::loadChildSection(parent, section,
                                  [](Node* p, Node* child) { p->addChild(child, child->getLocalZOrder()); });
}

// ---- properties ----------------------------------------------------------------------

void xmlLoader::bookProperty(const std::string& name, int id) { propertyNames().book(name, id); }

namespace {

// Unknown names are remembered with id 0.
int propertyId(const char* name) {
  auto& names = propertyNames();
  int id = names.find(name);
  if (id != -1) return id;
  // Storing the unknown name makes the next look-up succeed at once; bookProperty can still give
  // it a real id later.
  names.insert(name, xmlLoader::kUnknown);
  return xmlLoader::kUnknown;
}

// ext is the node's extension (or null), found once by the caller.
bool setById(Node* node, NodeExt* ext, int id, const std::string& value) {
  // The node's extension is asked first, so a class can take over the meaning of a standard
  // property; the general handling runs only if it declines.
  if (ext && ext->setProperty(id, value)) return true;
  bool known = true;
  bool handled = loader_detail::applyProperty(node, id, value, known);
  if (!known) log_once("property with name[%d] not dispathed node by name[%s]", id, node->getName().c_str());
  return handled;
}

bool setByName(Node* node, NodeExt* ext, const char* name, const char* rawValue, int knownId = -1) {
  // The template attribute steers how a node is built and is dealt with by the callers, so it is
  // not treated as a property.
  if (name[0] == 't' && std::strcmp(name, "template") == 0) return false;
  int id = knownId >= 0 ? knownId : propertyId(name);
  // One pass finds the length and any macro marker.
  const char* p = rawValue;
  bool marked = false;
  for (; *p; ++p)
    if (p[0] == '#' && p[1] == '#') marked = true;
  // Values without two adjacent # characters skip macro parsing and are copied using the length
  // the scan has just measured.
  std::string value = marked ? xmlLoader::macros::parse(rawValue) : std::string(rawValue, static_cast<size_t>(p - rawValue));
  if (setById(node, ext, id, value)) return true;
  // A last attempt by name, for extensions that recognise a property by its text and not by an id.
  return ext && ext->setProperty(std::string(name), value);
}

}  // namespace

int xmlLoader::strToPropertyType(const std::string& name) { return propertyId(name.c_str()); }

bool xmlLoader::setProperty(Node* node, const std::string& name, const std::string& value) {
  if (!node) return false;
  return setByName(node, dynamic_cast<NodeExt*>(node), name.c_str(), value.c_str());
}

bool xmlLoader::setProperty(Node* node, int id, const std::string& rawValue) {
  if (!node) return false;
  return setById(node, dynamic_cast<NodeExt*>(node), id, macros::parse(rawValue));
}

namespace loader_detail {
bool setPropertyOfLoadingNode(Node* node, NodeExt* ext, const char* name, const char* value) {
  return setByName(node, ext, name, value);
}

// Elements of a layout mostly repeat the attribute names of the element before them, in the
// same order: remembering them by position skips the name look-up.
void setPropertiesOfLoadingNode(Node* node, NodeExt* ext, const pugi::xml_node& element) {
  static std::vector<std::pair<std::string, int>> recent;
  size_t i = 0;
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute(), ++i) {
    const char* name = a.name();
    int id;
    // If one element has type, name, pos and the next has type, pos, position 0 matches and
    // position 1 does not; that one is looked up and its entry overwritten. The name is compared
    // each time, so a differing order costs a look-up but does not give a wrong name's id.
    if (i < recent.size() && std::strcmp(recent[i].first.c_str(), name) == 0) {
      id = recent[i].second;
    } else {
      id = propertyId(name);
      if (i < recent.size()) recent[i] = {name, id};
      else recent.emplace_back(name, id);
    }
    // Setting a property may load another layout, which comes back into this function and rewrites
    // recent; id is a local copy and the next round checks the size again, so the loop can go on.
    // Attributes take effect in document order.
    setByName(node, ext, name, a.value(), id);
  }
}
}  // namespace loader_detail

// ---- callback directory stack --------------------------------------------------------

void xmlLoader::bookDirectory(NodeExt* node) {
  if (!node) return;
  directories().push_back({node, IntrusivePtr<Node>(node->as_node_pointer())});
}

// Searches from the newest entry, so if a node is booked twice the latest booking goes first. A
// node that is not booked is ignored.
void xmlLoader::unbookDirectory(NodeExt* node) {
  auto& d = directories();
  for (auto it = d.rbegin(); it != d.rend(); ++it)
    if (it->ext == node) {
      // base() of a reverse iterator points one element past the one it refers to, so it is
      // advanced first to erase the entry just found.
      d.erase(std::next(it).base());
      return;
    }
}

std::size_t xmlLoader::directoryDepth() { return directories().size(); }

namespace loader_detail {

MenuCallback callbackByDescription(const std::string& description) {
  // The innermost node being loaded is asked first, then those around it, until one returns a
  // callback; if none does, the result is null. The copied entries also hold their nodes, keeping
  // them alive while they answer.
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
  // The element's name selects the event type. Attributes become parameters with their macros
  // expanded, and only then are child elements passed on, so the event already has its parameters
  // when it reads them.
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
    // Two spellings give the same entry: an element called speed with the value 3, and one of any
    // other name with a name attribute of speed and the text 3. Presence is what counts, so an
    // empty name attribute still replaces the element's name.
    std::string key = name ? name.as_string() : child.name();
    std::string text = value ? value.as_string() : child.text().get();
    params.set(key, text, true);
  }
}

}  // namespace engine
