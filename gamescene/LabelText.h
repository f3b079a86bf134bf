#pragma once
// Writes a shown text (a number, a formatted count) into a layout label as it stands, without
// looking it up in the language pack.
#include <string>

#include "engine/Label.h"
#include "framework/Text.h"

inline void setLabelText(engine::Node* node, const std::string& text) {
  if (auto* t = dynamic_cast<Text*>(node))
    t->setShownString(text, text);
  else if (auto* l = dynamic_cast<engine::Label*>(node))
    l->setString(text);
}
