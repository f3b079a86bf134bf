// kelvaro-tool value: convert a value text the way data files are read.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "tools/Tool.h"

namespace {

using nlohmann::json;

// Without alpha the "a" field is left out altogether, so a filler alpha passed in by the caller is
// not mistaken for something read from the text.
json colorJson(const ColorRGBA& c, bool alpha) {
  json j = {{"r", c.r}, {"g", c.g}, {"b", c.b}};
  if (alpha) j["a"] = c.a;
  return j;
}

// The switch has no default, which lets compilers warn when a new mode lacks a case. The return
// after it serves values outside the enumeration.
const char* modeName(Strech::Mode m) {
  switch (m) {
    case Strech::Mode::min: return "min";
    case Strech::Mode::max: return "max";
    case Strech::Mode::x: return "x";
    case Strech::Mode::y: return "y";
    case Strech::Mode::xy: return "xy";
    case Strech::Mode::none: return "none";
  }
  return "none";
}

int run(const tool::Args& args) {
  auto o = tool::Options::parse(args);
  // A negative number such as -5 still counts as positional, because Options::parse takes only
  // arguments that begin with two dashes as options.
  if (!o.error.empty() || o.positional.size() != 2) {
    std::fprintf(stderr, "value: %s\n", o.error.empty() ? "expected TYPE TEXT" : o.error.c_str());
    return 2;
  }
  // Both settings are global state for the conversions, so they have to be in place before any
  // strTo function below runs.
  if (o.has("design")) setDesignResolutionForValues(strToSize(o.get("design")));
  if (o.has("iso")) Config::set("isometricValue", o.get("iso"));

  const std::string& type = o.positional[0];
  const std::string& text = o.positional[1];
  json out = {{"type", type}, {"input", text}};
  // v and back point into out. Adding "text" does not move "value", because nlohmann::json keeps
  // object members in a std::map by default; a vector-backed object type such as ordered_json
  // would break this. Both start as null.
  json& v = out["value"];
  json& back = out["text"];
  if (type == "bool") {
    bool b = strToBool(text);
    v = b;
    // The parsed value is turned back into text, not the input copied, so comparing "input" with
    // "text" shows what the conversion kept. The other branches with a text form do the same.
    back = toStr(b);
  } else if (type == "int") {
    int i = strToInt(text);
    v = i;
    back = toStr(i);
  } else if (type == "float") {
    float f = strToFloat(text);
    v = f;
    back = toStr(f);
  } else if (type == "point") {
    Point p = strToPoint(text);
    v = {{"x", p.x}, {"y", p.y}};
    back = toStr(p);
  } else if (type == "size") {
    Size s = strToSize(text);
    v = {{"width", s.width}, {"height", s.height}};
    back = toStr(s);
  } else if (type == "rect") {
    Rect r = strToRect(text);
    v = {{"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}};
    back = toStr(r);
  } else if (type == "color") {
    ColorRGB c = strToColorRGB(text);
    // The 255 only satisfies the ColorRGBA constructor; passing false keeps it out of the output.
    v = colorJson(ColorRGBA(c, 255), false);
    back = nullptr;  // colours have no text form of their own
  } else if (type == "color4") {
    v = colorJson(strToColorRGBA(text), true);
    back = nullptr;
  } else if (type == "blend") {
    BlendMode b = strToBlendMode(text);
    v = {{"src", b.src}, {"dst", b.dst}};
    back = toStr(b);
  } else if (type == "strech") {
    Strech s = strToStrech(text);
    v = {{"mode", static_cast<int>(s.mode)}, {"modeName", modeName(s.mode)},
         {"width", s.size.width}, {"height", s.size.height},
         {"maxScaleX", s.maxScaleX}, {"maxScaleY", s.maxScaleY},
         {"minScaleX", s.minScaleX}, {"minScaleY", s.minScaleY}};
    back = nullptr;
  } else if (type == "unitlayer") {
    UnitLayer l = strToUnitLayer(text);
    // Enumerations are printed as their numeric value. The name, where a converter back exists,
    // appears under "text".
    v = static_cast<int>(l);
    back = unitLayerToStr(l);
  } else if (type == "unittype") {
    UnitType t = strToUnitType(text);
    v = static_cast<int>(t);
    back = unitTypeToStr(t);
  } else if (type == "routesubtype") {
    v = static_cast<int>(strToRouteSubType(text));
    back = nullptr;
  } else if (type == "bodytype") {
    v = static_cast<int>(strToBodyType(text));
    back = nullptr;
  } else {
    // Leaves before the printf, so nothing is written to stdout for an unknown type.
    std::fprintf(stderr, "value: unknown type '%s'\n", type.c_str());
    return 2;
  }
  std::printf("%s\n", out.dump().c_str());
  return 0;
}

}  // namespace

KELVARO_TOOL_COMMAND("value", "convert a value text the way data files are read",
                      "usage: kelvaro-tool value TYPE TEXT [--design WxH] [--iso F]\n"
                      "  TYPE: bool int float point size rect color color4 blend strech\n"
                      "        unitlayer unittype routesubtype bodytype\n"
                      "  --design WxH  design resolution for the screen-relative point prefixes\n"
                      "                (frame:, right:, top:, righttop:, halfbottom:, halftop:,\n"
                      "                lefthalf:, righthalf:); zero without it\n"
                      "  --iso F       the configuration's isometricValue\n"
                      "Prints JSON: {type, input, value: parsed fields, text: the text form of the\n"
                      "value (null for types without one)}.\n",
                      run);
