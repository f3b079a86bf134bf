#pragma once
// Asks whether to close the game so that a changed window mode takes effect (the mode is read
// only at start-up): "yes" ends the application, "no" closes the dialog.
#include "framework/LayerExt.h"

class DialogRestartGame : public LayerExt {
 public:
  static IntrusivePtr<DialogRestartGame> create();
  bool init() override;
  MenuCallback get_callback_by_description(const std::string& name) override;
};
