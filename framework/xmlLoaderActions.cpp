// The action text grammar of data files: Name[param,param,...], parameters being numbers,
// ranges "lo..hi" (a random value each time the action is built) or nested actions.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <vector>

#include "app/ValueConvert.h"
#include "engine/Action.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "framework/xmlLoader.h"
#include "framework/xmlLoaderInternal.h"

namespace engine {

namespace {

// Turns action text such as "Sequence[FadeIn[1],Show[]]" into a tree of actions by recursive
// descent. The public entry points all end in the string overload of load_action, which strips
// whitespace, expands macros once and calls build. build splits the text with parseText, finds the
// Rule for the name, checks the required parameters and runs the rule's builder. Builders of
// composite actions call build again on their own parameters through interval, finite or
// finiteList. A failure yields null, and the enclosing action either drops that part or fails as
// well.
std::string stripWhitespace(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

// A number or a range "lo..hi".
bool readFloat(const std::string& s, float& out) {
  // False is returned only for an empty string; other text goes through strToFloat and counts as
  // read.
  if (s.empty()) return false;
  size_t dots = s.find("..");
  if (dots == std::string::npos) {
    out = strToFloat(s);
    return true;
  }
  float lo = strToFloat(s.substr(0, dots));
  float hi = strToFloat(s.substr(dots + 2));
  // The draw is scaled to a fraction and interpolated: for "1..3" a fraction of 0.25 gives 1 + 2 *
  // 0.25 = 1.5. Reversed bounds work too, since hi - lo is then negative.
  out = lo + (hi - lo) * static_cast<float>(std::rand()) / 2147483648.f;
  return true;
}

// Goes through readFloat, so integer parameters accept ranges as well, and truncation follows the
// draw: 3.7 drawn from "1..4" becomes 3. An empty string leaves out untouched.
bool readInt(const std::string& s, int& out) {
  float f;
  if (!readFloat(s, f)) return false;
  // Truncated toward zero; beyond the int range the nearest int, not-a-number 0 (a float
  // outside the range has no int value at all).
  if (std::isnan(f)) out = 0;
  else if (f >= 2147483648.f) out = INT_MAX;
  else if (f < -2147483648.f) out = INT_MIN;
  else out = static_cast<int>(f);
  return true;
}

struct Parsed {
  std::string name;
  std::vector<std::string> params;
};

// Splits "Name[a,B[c,d],e]" into the name and its top-level parameters.
bool parseText(const std::string& text, Parsed& out) {
  // The bracket is mandatory even for actions without parameters, which are therefore written as
  // "Show[]".
  size_t open = text.find('[');
  if (open == std::string::npos) return false;
  out.name = text.substr(0, open);
  int depth = 0;
  size_t close = std::string::npos;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    else if (text[i] == ']' && --depth == 0) {
      close = i;
      break;
    }
  }
  if (close == std::string::npos) return false;  // unbalanced brackets
  std::string inner = text.substr(open + 1, close - open - 1);
  depth = 0;
  size_t start = 0;
  // Runs one step past the end so that the last parameter is flushed by the same branch as the
  // others. A comma splits only at depth 0: "0.1,[a,b]" yields "0.1" and "[a,b]". Empty brackets
  // yield one empty parameter, not zero.
  for (size_t i = 0; i <= inner.size(); ++i) {
    if (i == inner.size() || (inner[i] == ',' && depth == 0)) {
      out.params.push_back(inner.substr(start, i - start));
      start = i + 1;
    } else if (inner[i] == '[') {
      ++depth;
    } else if (inner[i] == ']') {
      --depth;
    }
  }
  return true;
}

using Params = std::vector<std::string>;
using Builder = std::function<Action*(const Params&)>;

// Builders index their parameters without a bounds check, so required must cover the highest
// unguarded index: Bezier reads p[4] and therefore needs 5.
struct Rule {
  int required;  // parameters that must be present (and not empty)
  Builder build;
};

// Declared ahead because the helpers below recurse into it for nested actions.
IntrusivePtr<Action> build(const std::string& text);

// The returned raw pointer is kept alive by keep, which the caller must hold until the wrapping
// action has been created. Null means that the text built nothing, or built an action that is not
// an ActionInterval.
ActionInterval* interval(const std::string& text, IntrusivePtr<Action>& keep) {
  keep = build(text);
  return dynamic_cast<ActionInterval*>(keep.ptr());
}

// Same contract as interval, for wrappers that accept any FiniteTimeAction.
FiniteTimeAction* finite(const std::string& text, IntrusivePtr<Action>& keep) {
  keep = build(text);
  return dynamic_cast<FiniteTimeAction*>(keep.ptr());
}

// Parameters that build no finite action are skipped, so "Sequence[Nope[1],FadeIn[1]]" still runs
// the fade. The result holds bare pointers, so keep must outlive its use.
std::vector<FiniteTimeAction*> finiteList(const Params& p, std::vector<IntrusivePtr<Action>>& keep) {
  std::vector<FiniteTimeAction*> out;
  for (auto& t : p) {
    IntrusivePtr<Action> a;
    if (auto* f = finite(t, a)) {
      out.push_back(f);
      keep.push_back(a);
    }
  }
  return out;
}

// The index must be below the parameter count, which build has checked against the rule. Each call
// reads the text anew, so reading a range twice gives two separate draws.
float F(const Params& p, size_t i) {
  float v = 0;
  readFloat(p[i], v);
  return v;
}
int N(const Params& p, size_t i) {
  int v = 0;
  readInt(p[i], v);
  return v;
}

// Makes the builder for easings whose create takes just the inner action. T is fixed when the
// table is made, while the inner text is parsed on each call.
template <class T>
Builder ease1() {
  return [](const Params& p) -> Action* {
    IntrusivePtr<Action> keep;
    ActionInterval* inner = interval(p[0], keep);
    return inner ? T::create(inner) : nullptr;
  };
}

// Like ease1, but the second parameter is passed to create as well.
template <class T>
Builder easeRate() {
  return [](const Params& p) -> Action* {
    IntrusivePtr<Action> keep;
    ActionInterval* inner = interval(p[0], keep);
    return inner ? T::create(inner, F(p, 1)) : nullptr;
  };
}

// Built once on first use and then shared by every nested build call. A new action needs only an
// entry here, with a required count that matches what its builder reads.
const std::unordered_map<std::string, Rule>& rules() {
  static const std::unordered_map<std::string, Rule> r = {
      {"Sequence", {1, [](const Params& p) -> Action* {
         std::vector<IntrusivePtr<Action>> keep;
         auto list = finiteList(p, keep);
         // The list is empty when no parameter could be built; null then makes build report the
         // whole action.
         return list.empty() ? nullptr : Sequence::create(list);
       }}},
      {"Spawn", {1, [](const Params& p) -> Action* {
         std::vector<IntrusivePtr<Action>> keep;
         auto list = finiteList(p, keep);
         return list.empty() ? nullptr : Spawn::create(list);
       }}},
      {"DelayTime", {1, [](const Params& p) -> Action* { return DelayTime::create(F(p, 0)); }}},
      {"ScaleTo", {3, [](const Params& p) -> Action* { return ScaleTo::create(F(p, 0), F(p, 1), F(p, 2)); }}},
      {"ScaleBy", {3, [](const Params& p) -> Action* { return ScaleBy::create(F(p, 0), F(p, 1), F(p, 2)); }}},
      {"SkewTo", {3, [](const Params& p) -> Action* { return SkewTo::create(F(p, 0), F(p, 1), F(p, 2)); }}},
      {"SkewBy", {3, [](const Params& p) -> Action* { return SkewBy::create(F(p, 0), F(p, 1), F(p, 2)); }}},
      {"MoveTo", {3, [](const Params& p) -> Action* { return MoveTo::create(F(p, 0), Point(F(p, 1), F(p, 2))); }}},
      {"MoveBy", {3, [](const Params& p) -> Action* { return MoveBy::create(F(p, 0), Point(F(p, 1), F(p, 2))); }}},
      {"RotateTo", {2, [](const Params& p) -> Action* { return RotateTo::create(F(p, 0), F(p, 1)); }}},
      {"RotateBy", {2, [](const Params& p) -> Action* { return RotateBy::create(F(p, 0), F(p, 1)); }}},
      {"JumpTo", {5, [](const Params& p) -> Action* {
         return JumpTo::create(F(p, 0), Point(F(p, 1), F(p, 2)), F(p, 3), N(p, 4));
       }}},
      {"JumpBy", {5, [](const Params& p) -> Action* {
         return JumpBy::create(F(p, 0), Point(F(p, 1), F(p, 2)), F(p, 3), N(p, 4));
       }}},
      {"Blink", {2, [](const Params& p) -> Action* { return Blink::create(F(p, 0), N(p, 1)); }}},
      {"FadeTo", {2, [](const Params& p) -> Action* {
         // The cast keeps the low eight bits: 255 stays 255, while 256 becomes 0.
         return FadeTo::create(F(p, 0), static_cast<uint8_t>(N(p, 1)));
       }}},
      {"FadeIn", {1, [](const Params& p) -> Action* { return FadeIn::create(F(p, 0)); }}},
      {"FadeOut", {1, [](const Params& p) -> Action* { return FadeOut::create(F(p, 0)); }}},
      {"TintTo", {4, [](const Params& p) -> Action* {
         return TintTo::create(F(p, 0), static_cast<uint8_t>(N(p, 1)), static_cast<uint8_t>(N(p, 2)),
                               static_cast<uint8_t>(N(p, 3)));
       }}},
      {"TintBy", {4, [](const Params& p) -> Action* {
         // Signed values, so a negative change such as -50 survives the cast.
         return TintBy::create(F(p, 0), static_cast<int16_t>(N(p, 1)), static_cast<int16_t>(N(p, 2)),
                               static_cast<int16_t>(N(p, 3)));
       }}},
      {"RepeatForever", {1, [](const Params& p) -> Action* {
         IntrusivePtr<Action> keep;
         ActionInterval* inner = interval(p[0], keep);
         return inner ? RepeatForever::create(inner) : nullptr;
       }}},
      {"Repeat", {2, [](const Params& p) -> Action* {
         IntrusivePtr<Action> keep;
         FiniteTimeAction* inner = finite(p[0], keep);
         int times = N(p, 1);
         // A negative count is refused before the cast, which would turn -1 into 4294967295
         // repeats with a 32-bit unsigned.
         return inner && times >= 0 ? Repeat::create(inner, static_cast<unsigned>(times)) : nullptr;
       }}},
      {"EaseIn", {2, easeRate<EaseIn>()}},
      {"EaseOut", {2, easeRate<EaseOut>()}},
      {"EaseInOut", {2, easeRate<EaseInOut>()}},
      {"BounceIn", {1, ease1<EaseBounceIn>()}},
      {"BounceOut", {1, ease1<EaseBounceOut>()}},
      {"BounceInOut", {1, ease1<EaseBounceInOut>()}},
      {"BackIn", {1, ease1<EaseBackIn>()}},
      {"BackOut", {1, ease1<EaseBackOut>()}},
      {"BackInOut", {1, ease1<EaseBackInOut>()}},
      {"SineIn", {1, ease1<EaseSineIn>()}},
      {"SineOut", {1, ease1<EaseSineOut>()}},
      {"SineInOut", {1, ease1<EaseSineInOut>()}},
      {"Bezier", {5, [](const Params& p) -> Action* {
         IntrusivePtr<Action> keep;
         ActionInterval* inner = interval(p[0], keep);
         if (!inner) return nullptr;
         EaseBezierAction* a = EaseBezierAction::create(inner);
         if (a) a->setBezierParamer(F(p, 1), F(p, 2), F(p, 3), F(p, 4));
         return a;
       }}},
      {"Animate", {2, [](const Params& p) -> Action* { return loader_detail::buildAnimate(F(p, 0), p[1]); }}},
      {"RemoveSelf", {0, [](const Params&) -> Action* { return RemoveSelf::create(true); }}},
      {"Text", {2, [](const Params& p) -> Action* {
         // Only duration and value are required; prefix and suffix are guarded by the size check
         // and default to empty text.
         return loader_detail::buildActionText(F(p, 0), F(p, 1), p.size() > 2 ? p[2] : "", p.size() > 3 ? p[3] : "");
       }}},
      {"Show", {0, [](const Params&) -> Action* { return Show::create(); }}},
      {"Hide", {0, [](const Params&) -> Action* { return Hide::create(); }}},
  };
  return r;
}

// Nested text arrives here already stripped and macro-expanded, so neither is repeated at each
// level.
IntrusivePtr<Action> build(const std::string& text) {
  Parsed parsed;
  if (!parseText(text, parsed)) {
    // Empty text is a quiet null, which lets an absent value mean "no action" without a log entry.
    if (!text.empty()) log_once("action text without parameters in brackets: [%s]", text.c_str());
    return nullptr;
  }
  auto it = rules().find(parsed.name);
  if (it == rules().end()) {
    log_once("unknown action [%s] in [%s]", parsed.name.c_str(), text.c_str());
    return nullptr;
  }
  const Rule& rule = it->second;
  // Every action must be given all of its parameters: an incomplete one builds nothing.
  bool complete = static_cast<int>(parsed.params.size()) >= rule.required;
  // Testing complete first keeps the index in range when there are too few parameters. An empty
  // one counts as missing, so "MoveTo[1,,5]" is refused; surplus parameters are accepted.
  for (int i = 0; complete && i < rule.required; ++i)
    if (parsed.params[i].empty()) complete = false;
  if (!complete) {
    log_once("action [%s] is missing parameters: [%s]", parsed.name.c_str(), text.c_str());
    return nullptr;
  }
  Action* a = rule.build(parsed.params);
  if (!a) {
    log_once("action [%s] could not be built: [%s]", parsed.name.c_str(), text.c_str());
    return nullptr;
  }
  return IntrusivePtr<Action>(a);
}

}  // namespace

// Stripping comes before expansion, so spaces inside a macro's own text survive while those typed
// in the action text do not. Expanding before parsing lets a macro supply whole parameters,
// brackets and commas included.
IntrusivePtr<Action> xmlLoader::load_action(const std::string& text) {
  return build(macros::parse(stripWhitespace(text)));
}

// A missing "value" attribute reads as empty text and so gives null.
IntrusivePtr<Action> xmlLoader::load_action(const pugi::xml_node& element) {
  return load_action(std::string(element.attribute("value").as_string()));
}

IntrusivePtr<Action> xmlLoader::load_action_from_file(const std::string& path) {
  pugi::xml_document doc;
  if (!loadDocument(doc, path)) return nullptr;
  // pugixml's default parsing drops comments and the XML declaration, so the first child is
  // normally the root element, whose "value" holds the action text.
  return load_action(doc.first_child());
}

}  // namespace engine
