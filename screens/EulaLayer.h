#pragma once
// The licence agreement shown over the title until the player accepts it once ("yes"); "no"
// ends the application.
#include <string>

#include "framework/LayerExt.h"

class EulaLayer : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/eula.xml";

  // Empty unless the configuration key useEula is on and the agreement was not yet accepted.
  static IntrusivePtr<EulaLayer> create();
  EulaLayer() = default;
  bool init() override;
  MenuCallback get_callback_by_description(const std::string& description) override;

  void accept();
  void decline();
};
