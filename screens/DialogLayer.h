#pragma once
// A yes/no window built from a layout the caller names; the answer goes to a callback. Other
// screens use it to ask before sending the player to the shop.
#include <functional>
#include <string>

#include "framework/LayerExt.h"

class DialogLayer : public LayerExt {
 public:
  using Answer = std::function<void(bool yes)>;
  static IntrusivePtr<DialogLayer> create(const std::string& file, Answer answer);
  // Creates the dialog and pushes it on the running scene when that is a SmartScene.
  static IntrusivePtr<DialogLayer> createAndRun(const std::string& file, Answer answer);
  // On yes the tabbed shop opens on (index, tab).
  static IntrusivePtr<DialogLayer> showForShop(const std::string& file, int index, int tab);

  DialogLayer() = default;
  bool init(const std::string& file, Answer answer);
  MenuCallback get_callback_by_description(const std::string& description) override;
  void cb_answer(bool yes);

 private:
  Answer answer_;
  bool answered_ = false;
};
