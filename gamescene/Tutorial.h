#pragma once
// One help layer of the guided tutorial: an ordinary layout with a few extra properties that
// place it (beside a node, inside a node, or as a blocking window), close it after a number
// of taps, chain it to the next tutorial or change the player's state when it is shown.
// TutorialManager decides when a tutorial opens and closes; a layer can also be shown on its
// own (the unit information pages) and then closes itself the same way.
#include <string>

#include "engine/EventListener.h"
#include "framework/IntrusivePtr.h"
#include "framework/LayerExt.h"
#include "framework/xmlLoader.h"

class Tutorial : public LayerExt {
 public:
  // Loader ids of the layout properties a tutorial adds.
  enum PropertyId {
    kAutoPos = 80,
    kParent,
    kAsBlockingLayer,
    kCloseByTap,
    kNextTutorial,
    kShopGift,
    kSetLevelsScore,
    kSelectHero,
    kResetHeroSkills,
    kHeroMinLevel,
    kCountTapForClose,
  };
  // Books the names above with the loader (once; every Tutorial does it before loading).
  static void bookProperties();

  // Loads the layout file; an unreadable file gives an empty layer.
  static IntrusivePtr<Tutorial> create(const std::string& file, bool flag = false);
  Tutorial() = default;
  using LayerExt::init;
  bool init(const std::string& file, bool flag);

  bool setProperty(int id, const std::string& value) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  // "confirm_tutorial_yes" / "confirm_tutorial_no": the player's tutorials switch, then close.
  MenuCallback get_callback_by_description(const std::string& description) override;

  // Every touch end counts one tap; at zero taps left the layer asks to be closed.
  void listenTouches();
  void unlistenTouches();
  bool isListeningTouches() const { return touchListener_ != nullptr; }

  void enter() { runEvent("onenter"); }
  void exit() { runEvent("onexit"); }
  // The tutorial to open when this one closes; empty for none.
  const std::string& next() const { return next_; }
  int getTapsLeft() const { return tapsLeft_; }

 private:
  void onTouchEnded();

  int tapsLeft_ = 1;
  std::string next_;
  bool flag_ = false;
  IntrusivePtr<engine::EventListenerTouchAllAtOnce> touchListener_;
};
