#pragma once
// The data loader: the macro table used by every data file, document reading through the
// engine's file search paths, and building node trees from layout files (types from the
// factory, properties by name, children, named actions and event lists, parameters).
#include <list>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "framework/IntrusivePtr.h"

class NodeExt;
class EventBase;
class ParamCollection;
class ScrollMenu;

namespace engine {

class Node;
class Action;
class Animation;

class xmlLoader {
 public:
  // Process-wide text substitution: "##name##" in any value becomes the macro's text
  // (or the name itself when there is no such macro), expanded again recursively.
  struct macros {
    static const std::map<std::string, std::string> none;
    static void set(const std::string& name, const std::string& value);
    // The value, or name itself when there is no such macro.
    static std::string get(const std::string& name);
    static bool isExist(const std::string& name);
    static void erase(const std::string& name);
    static void clear();
    static std::string parse(const std::string& text);
    static std::string parse(std::string&& text);
    static std::string parse(const char* text);
    // Expansion stops past this nesting depth (a macro that refers to itself, directly or
    // through others) and past kMaxExpansions replacements in one parse; the unexpanded
    // marker text is left in place and the text is reported once through log_once.
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxExpansions = 4096;
  };

  // Property ids of the built-in names; other parts may book more with bookProperty.
  enum PropertyId {
    kUnknown = 0,
    kType = 20, kPos, kX, kY, kScale, kRotation, kStrech, kSize, kVisible, kZ, kGlobalZOrder,
    kCenter, kTag, kCascadeColor, kCascadeOpacity, kName, kImage, kBlending, kOpacity, kColor,
    kAnimation, kImageN, kImageS, kImageD, kText, kFont,
    kFontTTF = 47, kFontSize, kTextWidth, kTextAlign, kEnableShadow, kDisableShadow, kEnableOutline,
    kDisableOutline, kEnableGlow, kDisableGlow, kCallback, kEnabled, kScaleEffect, kSound, kPath,
    kTemplate, kCols, kAlignStartPos, kGridSize, kScissorRect, kScissorEnabled, kScrollEnabled,
    kAllowScrollByX, kAllowScrollByY,
    kProgressType = 72, kPercent, kMidpoint, kBarChangeRate, kUseBlur,
    kUserProperties = 100,  // first id free for other parts
  };

  // Reads a file through the engine's file utilities and search paths into doc.
  // A missing or unreadable file leaves doc empty and returns false.
  static bool loadDocument(pugi::xml_document& doc, const std::string& path);

  // ---- node building -----------------------------------------------------------------
  static void load(Node* node, const std::string& path);
  static void load(Node* node, const pugi::xml_node& element);
  static IntrusivePtr<Node> load_node(const std::string& path,
                                      const std::map<std::string, std::string>& macros = macros::none);
  template <class T>
  static IntrusivePtr<T> load_node(const std::string& path) {
    IntrusivePtr<Node> n = load_node(path, macros::none);
    return IntrusivePtr<T>(dynamic_cast<T*>(n.ptr()));
  }
  static IntrusivePtr<Node> load_node(const pugi::xml_node& element);
  static IntrusivePtr<Node> getorbuild_node(Node* parent, const pugi::xml_node& element);
  static void load_children(Node* parent, const pugi::xml_node& section);
  static void load_scrollmenu_items(ScrollMenu* menu, const pugi::xml_node& section);
  static void load_nonscissor_children(ScrollMenu* menu, const pugi::xml_node& section);

  // ---- properties --------------------------------------------------------------------
  static bool setProperty(Node* node, const std::string& name, const std::string& value);
  static bool setProperty(Node* node, int id, const std::string& value);
  static void bookProperty(const std::string& name, int id);
  static int strToPropertyType(const std::string& name);

  // ---- callback directory stack ------------------------------------------------------
  static void bookDirectory(NodeExt* node);
  static void unbookDirectory(NodeExt* node);
  static std::size_t directoryDepth();

  // ---- actions, events, parameters ---------------------------------------------------
  static IntrusivePtr<Action> load_action(const std::string& text);
  static IntrusivePtr<Action> load_action(const pugi::xml_node& element);
  static IntrusivePtr<Action> load_action_from_file(const std::string& path);
  static IntrusivePtr<EventBase> load_event(const pugi::xml_node& element);
  static void load_paramcollection(ParamCollection& params, const std::string& path);
  static void load_paramcollection(ParamCollection& params, const pugi::xml_node& element);

  // The animation built for an "Animate" frame specification, cached by that text.
  static IntrusivePtr<Animation> animation(const std::string& specification, float frameDelay);
  static void clearAnimationCache();
};

}  // namespace engine

using engine::xmlLoader;
