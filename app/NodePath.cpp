// Node look-up by path and tags, point-in-node tests, stretching and route actions.
#include <algorithm>

#include "app/ValueConvert.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "framework/Text.h"

// Walks one piece at a time: "../panel/icon" goes to the parent, then to its child "panel", then
// to that child's "icon". A step that finds nothing ends the walk with null, and an empty path
// returns the node itself.
engine::Node* getNodeByPath(engine::Node* node, const std::string& path) {
  if (!node || path.empty()) return node;
  std::vector<std::string> pieces;
  split(pieces, path, '/');
  bool first = true;
  for (const std::string& piece : pieces) {
    if (!node) break;
    if (piece == "..") {
      node = node->getParent();
    } else if (piece == ".") {
    } else if (piece.empty()) {
      // Only a leading "/" names the scene root; an empty piece elsewhere stays put.
      if (first) {
        // "/hud" splits into "" and "hud", which is how the leading slash gets here. A node
        // outside a scene falls back to the running one.
        engine::Node* scene = node->getScene();
        node = scene ? scene : engine::Director::getInstance()->getRunningScene();
      }
    } else {
      node = node->getChildByName(piece);
    }
    first = false;
  }
  return node;
}

engine::Node* getNodeByTagsPath(engine::Node* node, const std::list<int>& tags) {
  for (int tag : tags) {
    if (!node) break;
    node = node->getChildByTag(tag);
  }
  return node;
}

bool checkPointInNode(engine::Node* node, const Point& point, int) {
  if (!node) return false;
  // One hidden ancestor is enough to make the node untouchable.
  for (engine::Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  Rect b = node->getBoundingBox();
  return point.x > b.getMinX() && point.x < b.getMaxX() && point.y > b.getMinY() && point.y < b.getMaxY();
}

// For content of 200x100 and a target of 400x300 the factors are 2 and 3: min scales both axes by
// 2, max by 3, and xy uses 2 and 3. Zero sizes leave the node unchanged.
void strechNode(engine::Node* node, const Strech& strech) {
  if (!node) return;
  Size content = node->getContentSize();
  if (content.width == 0 || content.height == 0 || strech.size.width == 0 || strech.size.height == 0) return;
  float kx = strech.size.width / content.width;
  float ky = strech.size.height / content.height;
  float sx = node->getScaleX(), sy = node->getScaleY();
  switch (strech.mode) {
    case Strech::Mode::min: sx = sy = std::min(kx, ky); break;
    case Strech::Mode::max: sx = sy = std::max(kx, ky); break;
    case Strech::Mode::x: sx = kx; break;
    case Strech::Mode::y: sy = ky; break;
    case Strech::Mode::xy: sx = kx; sy = ky; break;
    case Strech::Mode::none: break;
  }
  // A limit of -1 means not set. Minimums come after maximums, so they win when the two conflict.
  if (strech.maxScaleX != -1) sx = std::min(sx, strech.maxScaleX);
  if (strech.maxScaleY != -1) sy = std::min(sy, strech.maxScaleY);
  if (strech.minScaleX != -1) sx = std::max(sx, strech.minScaleX);
  if (strech.minScaleY != -1) sy = std::max(sy, strech.minScaleY);
  node->setScale(sx, sy);
  if (auto* text = dynamic_cast<Text*>(node)) text->setStretch(strech);
}

// At speed 100 the points (0,0), (300,0), (300,50) give moves of 3 and 0.5 seconds. The first
// point only sets the first duration, so the node should already stand there.
engine::FiniteTimeAction* createRouteAction(const std::vector<Point>& points, float speed) {
  if (points.size() < 2 || speed <= 0) return nullptr;
  std::vector<engine::FiniteTimeAction*> moves;
  for (size_t i = 1; i < points.size(); ++i) {
    float d = (points[i] - points[i - 1]).length() / speed;
    moves.push_back(engine::MoveTo::create(d, points[i]));
  }
  return engine::Sequence::create(moves);
}
