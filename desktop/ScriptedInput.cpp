/*
 * Turns lines of text into timed input and plays them back as touches and keys. Each line is
 * parsed once into an item with a kind, a frame and its points or key; a malformed line is refused
 * with a message and stores nothing. At run time the caller passes the current frame number, and
 * the items due then go to the event dispatcher in the order they were added.
 */
#include "desktop/ScriptedInput.h"

#include <cctype>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace desktop {

using engine::EventKeyboard;

namespace {
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}
// The whole string must be a number: for "12px" strtof stops at the p, so the end check fails.
bool number(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return end && *end == 0;
}
bool point(const std::string& s, engine::Point& p) {
  auto c = s.find(',');
  return c != std::string::npos && number(s.substr(0, c), p.x) && number(s.substr(c + 1), p.y);
}
}  // namespace

// Lower-cases the name first, so "Enter" matches too. Digits and letters are offsets from KEY_0
// and KEY_A, which needs those enum values to be consecutive. A lone "f" is taken by the letter
// case, before the function keys.
bool ScriptedInput::keyByName(const std::string& raw, EventKeyboard::KeyCode& code) {
  std::string n;
  for (char c : raw) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  using K = EventKeyboard::KeyCode;
  if (n == "back" || n == "escape" || n == "backspace") code = K::KEY_BACK;
  else if (n == "enter" || n == "return") code = K::KEY_ENTER;
  else if (n == "space") code = K::KEY_SPACE;
  else if (n == "left") code = K::KEY_LEFT_ARROW;
  else if (n == "right") code = K::KEY_RIGHT_ARROW;
  else if (n == "up") code = K::KEY_UP_ARROW;
  else if (n == "down") code = K::KEY_DOWN_ARROW;
  else if (n == "menu") code = K::KEY_MENU;
  else if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') code = static_cast<K>(static_cast<int>(K::KEY_0) + (n[0] - '0'));
  else if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') code = static_cast<K>(static_cast<int>(K::KEY_A) + (n[0] - 'a'));
  else if (n.size() >= 2 && n[0] == 'f') {
    int k = std::atoi(n.c_str() + 1);
    if (k < 1 || k > 12 || n.size() > 3) return false;
    // "f12" gives k = 12 and so KEY_F1 + 11.
    code = static_cast<K>(static_cast<int>(K::KEY_F1) + k - 1);
  } else
    return false;
  return true;
}

bool ScriptedInput::add(const std::string& rawLine, std::string& error) {
  std::string line = trim(rawLine);
  // Blank lines and # comments count as success, so a file can be fed in line by line.
  if (line.empty() || line[0] == '#') return true;
  if (line.rfind("--", 0) == 0) line = line.substr(2);
  auto sp = line.find_first_of(" \t");
  if (sp == std::string::npos) {
    error = "bad input line: " + line;
    return false;
  }
  std::string kind = line.substr(0, sp), rest = trim(line.substr(sp + 1));
  auto at = rest.rfind('@');
  float frame = 0;
  // The frame is read as a float and later cut to a whole number, so @2.9 means frame 2.
  if (at == std::string::npos || !number(rest.substr(at + 1), frame) || frame < 1) {
    error = "input needs @FRAME (from 1): " + line;
    return false;
  }
  std::string what = rest.substr(0, at);
  Item it{Item::TAP, static_cast<unsigned>(frame), {}, {}, EventKeyboard::KeyCode::KEY_NONE};
  if (kind == "tap") {
    if (!point(what, it.a)) {
      error = "tap needs X,Y: " + line;
      return false;
    }
  } else if (kind == "drag") {
    auto colon = what.find(':');
    if (colon == std::string::npos || !point(what.substr(0, colon), it.a) || !point(what.substr(colon + 1), it.b)) {
      error = "drag needs X1,Y1:X2,Y2: " + line;
      return false;
    }
    it.kind = Item::DRAG;
  } else if (kind == "key") {
    if (!keyByName(what, it.key)) {
      error = "unknown key: " + what;
      return false;
    }
    it.kind = Item::KEY;
  } else {
    error = "unknown input kind: " + kind;
    return false;
  }
  items_.push_back(it);
  return true;
}

void ScriptedInput::dispatch(unsigned frame) {
  auto* d = engine::Director::getInstance()->getEventDispatcher();
  for (const Item& it : items_) {
    if (it.frame != frame) continue;
    switch (it.kind) {
      case Item::TAP: d->tap(it.a, 0); break;
      case Item::DRAG:
        d->handleTouchBegan(0, it.a);
        // The whole drag happens within one frame, in eight equal moves: from 0,0 to 80,40 they
        // land on 10,5, then 20,10, up to 80,40, where the touch ends.
        for (int s = 1; s <= 8; ++s) d->handleTouchMoved(0, it.a + (it.b - it.a) * (s / 8.0f));
        d->handleTouchEnded(0, it.b);
        break;
      case Item::KEY: d->keyTap(it.key); break;
    }
  }
}

}  // namespace desktop
