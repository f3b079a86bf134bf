#pragma once
// The director runs the scene stack and the frame: input already queued by the back end,
// the scheduler (dt x time scale), the actions, a pending scene change, drawing, and the
// autorelease pool.
#include <memory>
#include <vector>

#include "engine/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class Director {
 public:
  static Director* getInstance();

  // The first scene starts at once; later changes happen at the end of the current frame's update.
  void runWithScene(Scene* scene);
  void pushScene(Scene* scene);
  void popScene();
  void popToRootScene();
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return running_; }
  size_t getSceneStackSize() const { return stack_.size(); }
  // Ends every scene; the loop stops after the current frame.
  void end();
  bool isEnded() const { return ended_; }

  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  void setAnimationInterval(float s) { interval_ = s > 0 ? s : 1.0f / 60; }
  float getAnimationInterval() const { return interval_; }

  Scheduler* getScheduler() const { return scheduler_.get(); }
  ActionManager* getActionManager() const { return actions_.get(); }
  EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
  Renderer* getRenderer() const { return renderer_.get(); }
  TextureCache* getTextureCache() const;

  GLView* getOpenGLView() const { return view_; }
  void setOpenGLView(GLView* view);
  Size getWinSize() const;
  Size getVisibleSize() const;
  Point getVisibleOrigin() const;
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }

  // One frame with the given (unscaled) step.
  void mainLoop(float dt);
  void mainLoop() { mainLoop(interval_); }
  void drawScene();
  unsigned getTotalFrames() const { return frames_; }
  float getDeltaTime() const { return dt_; }

  // Headless fixed-step loop: runs frames of `dt` as fast as possible until `frames` frames
  // (0: until end()) have run. Returns the number of frames run.
  unsigned runFixedSteps(unsigned frames, float dt = 1.0f / 60);

  // Ends all scenes and drops every timer, action, listener, cached texture and frame;
  // tests call it to start from a clean engine.
  void reset();

 private:
  Director();
  void setNextScene();
  void purgeScenes();

  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<EventDispatcher> dispatcher_;
  std::unique_ptr<Renderer> renderer_;
  mutable TextureCache* textureCache_ = nullptr;
  GLView* view_ = nullptr;  // retained
  Scene* running_ = nullptr;
  Scene* next_ = nullptr;
  bool sendCleanupToRunning_ = false;
  std::vector<Scene*> stack_;  // retained
  bool paused_ = false, animating_ = true, ended_ = false, displayStats_ = false;
  bool inFrame_ = false, purgePending_ = false;  // end() during a frame purges after it
  float interval_ = 1.0f / 60;
  float dt_ = 0;
  unsigned frames_ = 0;
};

}  // namespace engine
