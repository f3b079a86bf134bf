#pragma once
// The about window. A button whose description contains "://" opens it as a link; any other
// description runs the layout event of that name.
#include <string>

#include "framework/LayerExt.h"

class AboutLayer : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/about.xml";

  // Empty when the layout file does not exist.
  static IntrusivePtr<AboutLayer> create();
  AboutLayer() = default;
  bool init() override;
  MenuCallback get_callback_by_description(const std::string& description) override;
};
