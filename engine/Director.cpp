/*
 * Drives the program one frame at a time and owns the managers that scenes use. Once a scene is
 * running, scene calls edit the stack and set a pending scene; the frame swaps it in after timers
 * and actions and before drawing, so the running scene is not torn down under a callback that
 * asked for the change. The stack and the running scene hold separate references, while the
 * pending scene borrows the stack's. Ending inside a frame is likewise put off until the frame has
 * finished.
 */
#include "engine/Director.h"

#include <algorithm>

#include "engine/ActionManager.h"
#include "engine/Backend.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace engine {

// Hooks the visible half installs (texture, frame and animation caches) so that reset()
// can empty them without this file knowing them.
namespace detail {
// A function-local static is built on first call, so other files can add hooks even while static
// objects are still being initialised.
std::vector<void (*)()>& resetHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}
TextureCache* createTextureCache();
}  // namespace detail

Director* Director::getInstance() {
  // Never destroyed: nodes released during process exit still reach their managers.
  static Director* d = new Director();
  return d;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()),
      renderer_(std::make_unique<Renderer>()) {}

TextureCache* Director::getTextureCache() const {
  // Created on first use and then kept for good: reset() does not clear this pointer.
  if (!textureCache_) textureCache_ = detail::createTextureCache();
  return textureCache_;
}

void Director::setOpenGLView(GLView* view) {
  if (view == view_) return;
  if (view) view->retain();
  if (view_) view_->release();
  view_ = view;
}

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(1366, 768); }
Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : getWinSize(); }
Point Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Point(); }

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  if (running_) {
    log("runWithScene: a scene is already running; replacing it");
    replaceScene(scene);
    return;
  }
  ended_ = false;
  scene->retain();
  stack_.push_back(scene);
  // The second reference belongs to running_. popScene() drops the stack's reference and
  // setNextScene() drops this one, in separate steps.
  scene->retain();
  running_ = scene;
  scene->onEnter();
  scene->onEnterTransitionDidFinish();
}

void Director::pushScene(Scene* scene) {
  if (!scene) return;
  if (!running_ && !next_) {
    runWithScene(scene);
    return;
  }
  scene->retain();
  stack_.push_back(scene);
  // The covered scene stays on the stack and will be entered again after a pop, so it exits
  // without cleanup.
  sendCleanupToRunning_ = false;
  next_ = scene;
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  if (!running_ && !next_) {
    runWithScene(scene);
    return;
  }
  scene->retain();
  if (!stack_.empty()) {
    // Only the top entry changes: [A, B] becomes [A, C]. B, if running, survives on the reference
    // in running_ until setNextScene() has exited it.
    stack_.back()->release();
    stack_.back() = scene;
  } else {
    stack_.push_back(scene);
  }
  sendCleanupToRunning_ = true;
  next_ = scene;
}

void Director::popScene() {
  if (stack_.empty()) return;
  stack_.back()->release();
  stack_.pop_back();
  if (stack_.empty()) {
    end();
    return;
  }
  sendCleanupToRunning_ = true;
  next_ = stack_.back();
}

void Director::popToRootScene() {
  if (stack_.size() <= 1) return;
  while (stack_.size() > 1) {
    Scene* s = stack_.back();
    stack_.pop_back();
    // With [A, B, C] and C running, B is cleaned up here because it will not pass through
    // setNextScene(); C is left for that call to exit and clean up.
    if (s != running_) {
      if (s->isRunning()) s->onExit();
      s->cleanup();
    }
    s->release();
  }
  sendCleanupToRunning_ = true;
  next_ = stack_.back();
}

void Director::setNextScene() {
  Scene* next = next_;
  // Cleared before the scene callbacks, so a change requested from onEnter() stays pending for the
  // next frame instead of being wiped.
  next_ = nullptr;
  if (running_) {
    running_->onExitTransitionDidStart();
    running_->onExit();
    if (sendCleanupToRunning_) running_->cleanup();
    running_->release();
    running_ = nullptr;
  }
  if (!next) return;
  next->retain();
  running_ = next;
  running_->onEnter();
  running_->onEnterTransitionDidFinish();
}

void Director::end() {
  ended_ = true;
  next_ = nullptr;
  // called from inside a frame (a timer, an action, a listener): the scene's nodes may be
  // on the call stack, so they go when the frame is over
  if (inFrame_) {
    purgePending_ = true;
    return;
  }
  purgeScenes();
}

void Director::purgeScenes() {
  purgePending_ = false;
  if (running_) {
    if (running_->isRunning()) {
      running_->onExitTransitionDidStart();
      running_->onExit();
    }
    running_->cleanup();
    running_->release();
    running_ = nullptr;
  }
  for (Scene* s : stack_) s->release();
  stack_.clear();
}

void Director::drawScene() {
  if (running_) running_->visit(*renderer_, AffineTransform::identity(), 0);
  renderer_->flush();
  if (Backend* b = getBackend()) b->present();
}

void Director::mainLoop(float dt) {
  dt_ = dt;
  inFrame_ = true;
  if (!paused_) {
    scheduler_->update(dt);
    // The scheduler takes the raw step, but actions need it scaled here: at time scale 0.5, a step
    // of 1/60 advances them by 1/120.
    actions_->update(dt * scheduler_->getTimeScale());
  } else {
    // Functions queued for the main thread still run while paused.
    scheduler_->runFunctionsFromMainThreadQueue();
  }
  if (next_ && !ended_) setNextScene();
  if (!ended_) drawScene();
  inFrame_ = false;
  // Purging before the drain lets objects autoreleased by exiting scenes go in this same frame.
  if (purgePending_) purgeScenes();
  AutoreleasePool::instance().drain();
  ++frames_;
}

unsigned Director::runFixedSteps(unsigned frames, float dt) {
  unsigned n = 0;
  while (!ended_ && (frames == 0 || n < frames)) {
    // A false result from the back end leaves the loop before the frame runs, so that frame is not
    // counted.
    if (Backend* b = getBackend())
      if (!b->pollEvents()) break;
    mainLoop(dt);
    ++n;
  }
  return n;
}

void Director::reset() {
  // Makes end() purge at once instead of waiting for a frame to finish.
  inFrame_ = false;
  end();
  scheduler_->unscheduleAll();
  scheduler_->runFunctionsFromMainThreadQueue();
  scheduler_->setTimeScale(1.0f);
  actions_->removeAllActions();
  dispatcher_->removeAllEventListeners();
  renderer_->discard();
  for (auto hook : detail::resetHooks()) hook();
  AutoreleasePool::instance().drain();
  ended_ = false;
  paused_ = false;
  animating_ = true;
  frames_ = 0;
}

}  // namespace engine
