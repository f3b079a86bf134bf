// kelvaro-tool layout: load a layout headless through the real loader and print its tree.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "framework/Factory.h"
#include "framework/LayerExt.h"
#include "framework/NodeExt.h"
#include "framework/xmlLoader.h"
#include "tools/HeadlessGame.h"
#include "tools/LayoutDump.h"
#include "tools/Tool.h"

namespace tool {

// Writes the common fields, lets dumpWidgetState add to the same object, then appends the NodeExt
// collections and recurses depth first, so children keep the order of getChildren(). n is
// dereferenced without a test and must not be null; run() checks its root before calling.
nlohmann::json dumpNode(engine::Node* n) {
  using nlohmann::json;
  json j;
  std::string type = Factory::shared().nameOf(n);
  j["type"] = type;
  j["name"] = n->getName();
  j["tag"] = n->getTag();
  j["position"] = {n->getPositionX(), n->getPositionY()};
  j["scale"] = {n->getScaleX(), n->getScaleY()};
  j["rotation"] = n->getRotation();
  j["anchor"] = {n->getAnchorPoint().x, n->getAnchorPoint().y};
  j["size"] = {n->getContentSize().width, n->getContentSize().height};
  j["visible"] = n->isVisible();
  j["z"] = n->getLocalZOrder();
  j["opacity"] = n->getOpacity();
  j["color"] = {n->getColor().r, n->getColor().g, n->getColor().b};
  dumpWidgetState(n, j);
  // A node that is not also a NodeExt has no "actions", "events" or "params" key at all, which
  // differs from a NodeExt whose collections are empty: those print as [] or {} because each value
  // is created with its kind.
  if (auto* ext = dynamic_cast<NodeExt*>(n)) {
    json actions = json::array();
    for (auto& [name, a] : ext->actions()) actions.push_back(name);
    j["actions"] = actions;
    json events = json::object();
    for (auto& [name, list] : ext->events()) events[name] = list.size();
    j["events"] = events;
    json params = json::object();
    for (auto& [k, v] : ext->getParamCollection()) params[k] = v;
    j["params"] = params;
  }
  json children = json::array();
  for (engine::Node* c : n->getChildren()) children.push_back(dumpNode(c));
  j["children"] = children;
  return j;
}

}  // namespace tool

namespace {

// The order of the steps matters: start-up installs the search paths that the file lookup needs,
// the macros must be set before the loader expands them, and the scene has to run before the tree
// is added to it.
int run(const tool::Args& args) {
  auto o = tool::Options::parse(args);
  if (!o.error.empty() || o.positional.size() != 1) {
    std::fprintf(stderr, "layout: %s\n", o.error.empty() ? "expected FILE" : o.error.c_str());
    return 2;
  }
  tool::HeadlessOptions h;
  h.dataDir = o.get("data");
  // Left out, the size keeps its default and start-up chooses the resolution.
  if (o.has("design")) h.design = strToSize(o.get("design"));
  h.atlases = o.all("atlas");
  if (!tool::startHeadless(h)) return 1;
  // Start-up sets macros in the same table, so the command line's definitions are written after
  // it. A malformed one is therefore reported only once start-up has finished, and still as a
  // usage error.
  if (!tool::applyMacroOptions(o.all("macro"), "layout")) return 2;

  const std::string& file = o.positional[0];
  // Checked ahead of loading so that a missing file gets its own message, apart from a file that
  // is present but builds no node.
  if (engine::FileUtils::getInstance()->fullPathForFilename(file).empty()) {
    std::fprintf(stderr, "layout: '%s' is not in the data folder\n", file.c_str());
    return 1;
  }
  auto* director = engine::Director::getInstance();
  engine::Scene* scene = engine::Scene::create();
  director->runWithScene(scene);
  // The scene is made current and stepped once with zero time before the layout is loaded, so no
  // time has passed for the tree when it is added.
  director->mainLoop(0);
  IntrusivePtr<engine::Node> root = xmlLoader::load_node(file);
  if (!root) {
    // Screen layouts name no type: the screen's own layer loads them, as done here.
    pugi::xml_document doc;
    // The fallback needs a readable document whose first element lacks a type attribute. If
    // load_node gave nothing for an element that does name a type, for instance an unknown one,
    // root stays null and the error below is printed; loading it into a plain layer would hide the
    // mistake.
    if (xmlLoader::loadDocument(doc, file) && doc.first_child() && !doc.first_child().attribute("type")) {
      auto layer = LayerExt::create();
      layer->load(doc.first_child());
      root = layer;
    }
  }
  if (!root) {
    std::fprintf(stderr, "layout: '%s' builds no node (unknown type or unreadable file)\n", file.c_str());
    return 1;
  }
  // Entering the scene runs "onenter"-style lists and appearance the way a screen would.
  scene->addChild(root);
  // Dumped after addChild, so changes made on entering the scene are included. No further mainLoop
  // call is made, so actions started by then have not been advanced in time.
  std::printf("%s\n", tool::dumpNode(root).dump(2).c_str());
  return 0;
}

}  // namespace

KELVARO_TOOL_COMMAND("layout", "load a layout headless and print its node tree as JSON",
                     "usage: kelvaro-tool layout FILE [--data DIR] [--macro NAME=VALUE]... [--design WxH]\n"
                     "                          [--atlas PLIST[=ALIAS]]...\n"
                     "Loads FILE (a path inside the data folder, e.g. ini/maings/mainlayer.xml) through\n"
                     "the game's loader after a headless start-up (search paths, configuration and\n"
                     "sound macros); a root element without a type is loaded into an extended layer,\n"
                     "as screens do. The tree is added to a scene and every node is printed: type\n"
                     "(factory name), name, tag, position, scale, rotation, anchor, size, visible, z,\n"
                     "opacity, color, widget state (label text and font, sprite and menu item\n"
                     "images, callbacks, scroll menu grid and offset, progress percentage), stored\n"
                     "action names, event lists with their lengths, parameter collection and\n"
                     "children in order.\n"
                     "  --data DIR       the game's data folder (default: the current folder)\n"
                     "  --macro N=V      a loader macro set before loading (repeatable)\n"
                     "  --design WxH     design resolution (default: the game's for a 1366x768 frame)\n"
                     "  --atlas P[=A]    load an atlas first (frames named A::frame, or P::frame),\n"
                     "                   as the screen does before its layout (repeatable)\n",
                     run);
