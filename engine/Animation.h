#pragma once
// Frame animations: frames with delays, a shared cache by name, and the Animate action.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Sprite;

class AnimationFrame : public Ref {
 public:
  static AnimationFrame* create(SpriteFrame* frame, float delayUnits);
  ~AnimationFrame() override;
  SpriteFrame* getSpriteFrame() const { return frame_; }
  float getDelayUnits() const { return delayUnits_; }
  AnimationFrame* clone() const { return create(frame_, delayUnits_); }

 private:
  SpriteFrame* frame_ = nullptr;
  float delayUnits_ = 1;
};

class Animation : public Ref {
 public:
  static Animation* create();
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                           unsigned loops = 1);
  ~Animation() override;
  void addSpriteFrame(SpriteFrame* frame);
  void addSpriteFrameWithFile(const std::string& file);
  void addFrame(AnimationFrame* frame);
  const std::vector<AnimationFrame*>& getFrames() const { return frames_; }
  void setDelayPerUnit(float d) { delayPerUnit_ = d; }
  float getDelayPerUnit() const { return delayPerUnit_; }
  float getTotalDelayUnits() const { return totalUnits_; }
  float getDuration() const { return totalUnits_ * delayPerUnit_; }
  void setLoops(unsigned l) { loops_ = l; }
  unsigned getLoops() const { return loops_; }
  void setRestoreOriginalFrame(bool r) { restore_ = r; }
  bool getRestoreOriginalFrame() const { return restore_; }
  Animation* clone() const;

 private:
  std::vector<AnimationFrame*> frames_;  // retained
  float delayPerUnit_ = 0;
  float totalUnits_ = 0;
  unsigned loops_ = 1;
  bool restore_ = false;
};

class AnimationCache {
 public:
  static AnimationCache* getInstance();
  void addAnimation(Animation* a, const std::string& name);
  Animation* getAnimation(const std::string& name) const;
  void removeAnimation(const std::string& name);
  void removeAll();

 private:
  std::unordered_map<std::string, Animation*> animations_;  // retained
};

// Shows the animation's frames on a sprite over the animation's duration (times its loops).
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  ~Animate() override;
  Animate* clone() const override;
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Animation* getAnimation() const { return animation_; }
  int getCurrentFrameIndex() const { return current_; }

 private:
  Animation* animation_ = nullptr;  // retained
  std::vector<float> splits_;        // normalised start of each frame within one loop
  SpriteFrame* original_ = nullptr;  // retained while running
  int current_ = -1;
  unsigned loopsDone_ = 0;
};

}  // namespace engine
