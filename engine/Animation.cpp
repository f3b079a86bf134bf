#include "engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace detail {
std::vector<void (*)()>& resetHooks();
}

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float units) {
  if (!frame) return nullptr;
  auto* f = new AnimationFrame();
  frame->retain();
  f->frame_ = frame;
  f->delayUnits_ = units;
  f->autorelease();
  return f;
}
AnimationFrame::~AnimationFrame() {
  if (frame_) frame_->release();
}

Animation* Animation::create() {
  auto* a = new Animation();
  a->autorelease();
  return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
  auto* a = create();
  a->delayPerUnit_ = delay;
  a->loops_ = loops;
  for (auto* f : frames) a->addSpriteFrame(f);
  return a;
}

Animation::~Animation() {
  for (auto* f : frames_) f->release();
}

void Animation::addFrame(AnimationFrame* f) {
  if (!f) return;
  f->retain();
  frames_.push_back(f);
  totalUnits_ += f->getDelayUnits();
}

void Animation::addSpriteFrame(SpriteFrame* frame) { addFrame(AnimationFrame::create(frame, 1)); }

void Animation::addSpriteFrameWithFile(const std::string& file) {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
  if (t) addSpriteFrame(SpriteFrame::createWithTexture(t, Rect(Point(), t->getContentSize())));
}

Animation* Animation::clone() const {
  auto* a = create();
  a->delayPerUnit_ = delayPerUnit_;
  a->loops_ = loops_;
  a->restore_ = restore_;
  for (auto* f : frames_) a->addFrame(f->clone());
  return a;
}

AnimationCache* AnimationCache::getInstance() {
  static AnimationCache* c = [] {
    detail::resetHooks().push_back([] { AnimationCache::getInstance()->removeAll(); });
    return new AnimationCache();
  }();
  return c;
}

void AnimationCache::addAnimation(Animation* a, const std::string& name) {
  if (!a) return;
  a->retain();
  auto it = animations_.find(name);
  if (it != animations_.end()) {
    it->second->release();
    it->second = a;
  } else {
    animations_[name] = a;
  }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
  auto it = animations_.find(name);
  return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
  auto it = animations_.find(name);
  if (it == animations_.end()) return;
  it->second->release();
  animations_.erase(it);
}

void AnimationCache::removeAll() {
  for (auto& [n, a] : animations_) a->release();
  animations_.clear();
}

Animate* Animate::create(Animation* animation) {
  if (!animation) return nullptr;
  auto* a = new Animate();
  animation->retain();
  a->animation_ = animation;
  a->initWithDuration(animation->getDuration() * static_cast<float>(std::max(1u, animation->getLoops())));
  float acc = 0, total = animation->getTotalDelayUnits();
  for (auto* f : animation->getFrames()) {
    a->splits_.push_back(total > 0 ? acc / total : 0);
    acc += f->getDelayUnits();
  }
  a->autorelease();
  return a;
}

Animate::~Animate() {
  if (animation_) animation_->release();
  if (original_) original_->release();
}

Animate* Animate::clone() const { return Animate::create(animation_->clone()); }

Animate* Animate::reverse() const {
  auto* a = Animation::create();
  a->setDelayPerUnit(animation_->getDelayPerUnit());
  a->setLoops(animation_->getLoops());
  a->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
  const auto& fr = animation_->getFrames();
  for (auto it = fr.rbegin(); it != fr.rend(); ++it) a->addFrame((*it)->clone());
  return Animate::create(a);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = -1;
  loopsDone_ = 0;
  if (original_) {
    original_->release();
    original_ = nullptr;
  }
  if (auto* s = dynamic_cast<Sprite*>(target); s && animation_->getRestoreOriginalFrame()) {
    original_ = s->getSpriteFrame();
    if (original_) original_->retain();
  }
}

void Animate::stop() {
  if (original_) {
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setSpriteFrame(original_);
    original_->release();
    original_ = nullptr;
  }
  ActionInterval::stop();
}

void Animate::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(target_);
  const auto& frames = animation_->getFrames();
  if (!sprite || frames.empty()) return;
  const unsigned loops = std::max(1u, animation_->getLoops());
  float lt = t * static_cast<float>(loops);
  unsigned loop = static_cast<unsigned>(std::floor(lt));
  if (loop >= loops) {
    loop = loops - 1;
    lt = 1;
  } else {
    lt -= static_cast<float>(loop);
  }
  if (loop != loopsDone_) {
    loopsDone_ = loop;
    current_ = -1;
  }
  int idx = 0;
  for (size_t i = 0; i < splits_.size(); ++i)
    if (lt >= splits_[i]) idx = static_cast<int>(i);
  if (t >= 1.0f) idx = static_cast<int>(frames.size()) - 1;
  if (idx != current_) {
    current_ = idx;
    sprite->setSpriteFrame(frames[static_cast<size_t>(idx)]->getSpriteFrame());
  }
}

}  // namespace engine
