// kelvaro-tool action: build an action from its text and trace it on a node.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/ValueConvert.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "framework/xmlLoader.h"
#include "tools/Tool.h"

namespace {

// t is rounded to six decimals because the step is a float: 0.1f widened to double is about
// 0.10000000149 and would print that way. inScene turns false once an action has taken the node
// off its parent.
nlohmann::json state(engine::Node* n, double t) {
  return {{"t", std::round(t * 1e6) / 1e6},
          {"x", n->getPositionX()},
          {"y", n->getPositionY()},
          {"scaleX", n->getScaleX()},
          {"scaleY", n->getScaleY()},
          {"rotation", n->getRotation()},
          {"skewX", n->getSkewX()},
          {"skewY", n->getSkewY()},
          {"opacity", n->getOpacity()},
          {"color", {n->getColor().r, n->getColor().g, n->getColor().b}},
          {"visible", n->isVisible()},
          {"inScene", n->getParent() != nullptr}};
}

// Options are checked before anything is built, so a usage error returns 2 with the director
// untouched.
int run(const tool::Args& args) {
  auto o = tool::Options::parse(args);
  if (!o.error.empty() || o.positional.size() != 1) {
    std::fprintf(stderr, "action: %s\n", o.error.empty() ? "expected TEXT" : o.error.c_str());
    return 2;
  }
  float step = o.has("step") ? strToFloat(o.get("step")) : 0.1f;
  // The step divides the duration below: zero has no usable quotient, and a negative one would
  // give a negative count and trace nothing.
  if (step <= 0) {
    std::fprintf(stderr, "action: --step must be above 0\n");
    return 2;
  }
  Point from;
  if (o.has("from")) {
    std::vector<std::string> xy;
    split(xy, o.get("from"), ',');
    if (xy.size() != 2) {
      std::fprintf(stderr, "action: --from needs X,Y\n");
      return 2;
    }
    from = Point(strToFloat(xy[0]), strToFloat(xy[1]));
  }

  IntrusivePtr<engine::Action> action = xmlLoader::load_action(o.positional[0]);
  if (!action) {
    std::fprintf(stderr, "action: no action could be built from '%s'\n", o.positional[0].c_str());
    return 1;
  }
  float duration = 1;
  // An explicit --duration wins. Otherwise a finite action supplies its own length, and the 1
  // second default remains for an action of another kind or one whose duration is not finite.
  if (o.has("duration")) duration = strToFloat(o.get("duration"));
  else if (auto* f = dynamic_cast<engine::FiniteTimeAction*>(action.ptr()); f && std::isfinite(f->getDuration()))
    duration = f->getDuration();
  if (duration < 0) duration = 0;

  auto* director = engine::Director::getInstance();
  director->reset();
  engine::Scene* scene = engine::Scene::create();
  director->runWithScene(scene);
  // This pass of zero seconds happens before the node and its action exist, so it uses up none of
  // the traced time.
  director->mainLoop(0);
  // Holding a reference keeps the node alive for state() even if the action removes it from the
  // scene during the loop.
  IntrusivePtr<engine::Node> node(engine::Node::create());
  node->setPosition(from);
  scene->addChild(node);
  node->runAction(action);
  std::printf("%s\n", state(node, 0).dump().c_str());
  // Rounds up so a last partial step is traced too: 1 s at 0.3 gives ceil(3.33) = 4 steps, ending
  // at t = 1.2. The small subtraction absorbs float error, so a quotient a hair above 5 stays 5
  // and does not become 6. A duration of 0 leaves only the first line.
  int steps = static_cast<int>(std::ceil(duration / step - 1e-4f));
  for (int i = 1; i <= steps; ++i) {
    director->mainLoop(step);
    // Time is the step times the index, not a running sum, so rounding errors do not pile up.
    std::printf("%s\n", state(node, static_cast<double>(step) * i).dump().c_str());
  }
  director->reset();
  return 0;
}

}  // namespace

KELVARO_TOOL_COMMAND("action", "trace an action text on a node, one JSON line per step",
                     "usage: kelvaro-tool action TEXT [--duration S] [--step S] [--from X,Y]\n"
                     "Builds TEXT with the layout loader's action grammar (for example\n"
                     "'Sequence[MoveBy[1,100,0],FadeOut[0.5]]'), runs it on a node placed at --from\n"
                     "(default 0,0) and prints the node's state first and after every step of S\n"
                     "seconds (default 0.1) for the action's duration (or --duration S; 1 s for\n"
                     "endless actions): t, x, y, scaleX, scaleY, rotation, skewX, skewY, opacity,\n"
                     "color [r,g,b], visible, inScene.\n"
                     "Exits 1 when TEXT builds no action (unknown name, missing parameters).\n",
                     run);
