#pragma once
// The icon at a road's entry that announces the next wave. It waits hidden for a while,
// then shows a ring that fills over the pre-delay and starts the wave by itself when full;
// a tap starts it earlier (the scene pays the early-start reward). The first wave has no
// pre-delay: its ring is full at once and the icon waits for the player.
#include <functional>

#include "app/GameTypes.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "framework/IntrusivePtr.h"
#include "framework/mlMenuItem.h"

class WaveIcon : public engine::Menu {
 public:
  // Called once, on a tap or when the ring is full: (icon, elapsed, duration).
  using Press = std::function<void(WaveIcon*, float, float)>;

  // roadPoint is in the map node's space; the icon follows it on the screen.
  static IntrusivePtr<WaveIcon> create(const Point& roadPoint, float delay, float cooldown, UnitLayer layer,
                                       engine::Node* map, Press press);
  bool init(const Point& roadPoint, float delay, float cooldown, UnitLayer layer, engine::Node* map, Press press);
  void update(float dt) override;

  // Skips the hidden wait: the icon shows on the next frame.
  void setActive();
  void press();

  float getElapsed() const { return elapsed_; }
  float getHiddenTime() const { return hidden_; }
  float getDuration() const { return duration_; }
  bool isPressed() const { return pressed_; }
  const Point& getRoadPoint() const { return roadPoint_; }
  mlMenuItem* getButton() const { return button_; }
  engine::ProgressTimer* getRing() const { return ring_; }
  engine::Node* getArrow() const { return arrow_; }

  // Where the icon stands for a road point seen at `screen`: inside the window less the
  // margins (150 left and right, 120 top and bottom).
  static Point clampToWindow(const Point& screen, const Size& window);

 private:
  Point roadPoint_;
  float elapsed_ = 0;
  float hidden_ = 0;
  float duration_ = 0;
  bool shown_ = false;
  bool pressed_ = false;
  IntrusivePtr<engine::Node> map_;
  IntrusivePtr<mlMenuItem> button_;
  IntrusivePtr<engine::ProgressTimer> ring_;
  IntrusivePtr<engine::Node> arrow_;
  Press onPress_;
};
