#pragma once
// Shows part of a sprite: a bar growing from a midpoint along the change-rate axes, or a
// radial sweep clockwise from twelve o'clock around the midpoint.
#include "engine/ActionInterval.h"
#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
 public:
  enum class Type { RADIAL, BAR };
  static ProgressTimer* create(Sprite* sprite);
  bool initWithSprite(Sprite* sprite);
  ~ProgressTimer() override;

  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return sprite_; }
  void setType(Type t) { type_ = t; }
  Type getType() const { return type_; }
  void setPercentage(float p);
  float getPercentage() const { return percentage_; }
  void setMidpoint(const Point& m);
  Point getMidpoint() const { return midpoint_; }
  void setBarChangeRate(const Point& r) { rate_ = r; }
  Point getBarChangeRate() const { return rate_; }
  void setReverseDirection(bool r) { reverse_ = r; }
  void setReverseProgress(bool r) { reverse_ = r; }
  bool isReverseDirection() const { return reverse_; }

  // The shown geometry in the timer's own space (triangles), for drawing and tests.
  void buildGeometry(std::vector<Vertex>& verts, std::vector<uint32_t>& idx) const;
  void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

 private:
  Sprite* sprite_ = nullptr;  // retained
  Type type_ = Type::RADIAL;
  float percentage_ = 0;
  Point midpoint_{0.5f, 0.5f};
  Point rate_{1, 1};
  bool reverse_ = false;
};

class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(float duration, float percent);
  ProgressTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float to_ = 100, from_ = 0;
};

class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float from, float to);
  ProgressFromTo* clone() const override;
  ProgressFromTo* reverse() const override;
  void update(float t) override;

 private:
  float from_ = 0, to_ = 100;
};

}  // namespace engine
