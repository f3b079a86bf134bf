#pragma once
// Input given on the command line for tests of the real program: taps, drags and keys in
// design units, each at a frame number (counted from 1).
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Types.h"

namespace desktop {

class ScriptedInput {
 public:
  // "tap X,Y@F", "drag X1,Y1:X2,Y2@F", "key NAME@F" (also "--tap ..." forms and blank lines).
  bool add(const std::string& line, std::string& error);
  // Sends what is due at this frame to the event dispatcher.
  void dispatch(unsigned frame);
  static bool keyByName(const std::string& name, engine::EventKeyboard::KeyCode& code);

 private:
  struct Item {
    enum Kind { TAP, DRAG, KEY } kind;
    unsigned frame;
    engine::Point a, b;
    engine::EventKeyboard::KeyCode key;
  };
  std::vector<Item> items_;
};

}  // namespace desktop
