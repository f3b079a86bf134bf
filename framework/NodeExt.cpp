/*
 * Gives a node its named actions, event lists and parameters, and fills them from XML. The load()
 * overloads narrow down from directory and file to a path and then to a root element, which
 * xmlLoader applies to the node. The section loaders fill the maps that getAction() and runEvent()
 * read later. The remaining virtual methods are defaults that report "not handled" for derived
 * classes to override.
 */
#include "framework/NodeExt.h"

#include "app/ValueConvert.h"
#include "framework/xmlLoader.h"

// NodeExt does not derive from Node, so this casts across to the other base of the complete
// object.
engine::Node* NodeExt::as_node_pointer() { return dynamic_cast<engine::Node*>(this); }

MenuCallback NodeExt::get_callback_by_description(const std::string&) { return nullptr; }

NodeExt::~NodeExt() = default;

bool NodeExt::init() { return true; }

void NodeExt::load(const std::string& directory, const std::string& file) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  load(path + file);
}

void NodeExt::load(const std::string& path) {
  if (path.empty()) return;
  pugi::xml_document doc;
  if (!xmlLoader::loadDocument(doc, path)) return;
  // An empty document yields a null element here, which the next overload ignores.
  load(doc.first_child());
}

void NodeExt::load(const pugi::xml_node& root) {
  if (!root) return;
  engine::Node* node = as_node_pointer();
  if (!node) return;
  // The two directory calls must stay paired around the load; a return added between them would
  // skip the unbooking.
  xmlLoader::bookDirectory(this);
  xmlLoader::load(node, root);
  xmlLoader::unbookDirectory(this);
}

bool NodeExt::setProperty(int, const std::string&) { return false; }
bool NodeExt::setProperty(const std::string&, const std::string&) { return false; }

bool NodeExt::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name == "paramcollection") {
    xmlLoader::load_paramcollection(params_, element);
    return true;
  }
  return false;
}

engine::Node* NodeExt::getChildByPath(const std::string& path) {
  engine::Node* node = as_node_pointer();
  return node ? getNodeByPath(node, path) : nullptr;
}

engine::Node* NodeExt::getChildByPath(const std::list<int>& tags) {
  engine::Node* node = as_node_pointer();
  return node ? getNodeByTagsPath(node, tags) : nullptr;
}

namespace {
// Lists run lists ("runevent"). A list that runs itself, directly or through others, would
// never return, and lists that each run another several times multiply. Nesting and the
// number of lists one outermost run starts are limited; past either a list is not run and
// the data is reported once. Main thread only, like every loader table.
constexpr int kMaxEventNesting = 32;
constexpr int kMaxEventRunsPerCall = 4096;
int g_eventNesting = 0;
int g_eventRuns = 0;
}  // namespace

bool NodeExt::runEvent(const std::string& name) {
  auto it = events_.find(name);
  if (it == events_.end()) return false;
  // Only an outermost run resets the count, so the budget covers everything that run starts, at
  // whatever depth.
  if (g_eventNesting == 0) g_eventRuns = 0;
  // Both limits are needed: if each list ran two others, 32 levels alone would still allow about
  // four billion runs, while the count stops them after 4096.
  if (g_eventNesting >= kMaxEventNesting || ++g_eventRuns > kMaxEventRunsPerCall) {
    log_once("event list [%s] not run: event lists run each other too deeply or too often", name.c_str());
    return false;
  }
  // The list may be replaced or destroyed by its own events: run a copy.
  EventsList list = it->second;
  ++g_eventNesting;
  list.execute(this);
  --g_eventNesting;
  return true;
}

// Hands out the stored object itself, not a copy, and adds no entry for an unknown name.
IntrusivePtr<engine::Action> NodeExt::getAction(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? IntrusivePtr<engine::Action>() : it->second;
}

void NodeExt::setAction(const std::string& name, IntrusivePtr<engine::Action> action) {
  actions_[name] = std::move(action);
}

void NodeExt::loadActions(const pugi::xml_node& section) {
  for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    // A later element with the same name replaces the earlier action.
    actions_[child.attribute("name").as_string()] = xmlLoader::load_action(child);
  }
}

void NodeExt::loadEvents(const pugi::xml_node& section) {
  for (pugi::xml_node list = section.first_child(); list; list = list.next_sibling()) {
    if (list.type() != pugi::node_element) continue;
    std::string name = xmlLoader::macros::parse(list.attribute("name").as_string());
    // Unlike actions, events accumulate: a second list with the same name is appended to the
    // first, so loading a section twice makes its events run twice. A list without events still
    // creates its entry, and hasEvent() is then true for it.
    EventsList& events = events_[name];
    for (pugi::xml_node e = list.first_child(); e; e = e.next_sibling()) {
      if (e.type() != pugi::node_element) continue;
      events.push_back(xmlLoader::load_event(e));
    }
  }
}

void NodeExt::loadParams(const pugi::xml_node& section) { xmlLoader::load_paramcollection(params_, section); }

IntrusivePtr<NodeExt_> NodeExt_::create() {
  auto p = make_intrusive<NodeExt_>();
  if (!p->init()) return nullptr;
  return p;
}

bool NodeExt_::init() { return engine::Node::init() && NodeExt::init(); }
