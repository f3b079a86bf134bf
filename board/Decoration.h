#pragma once
// A piece of map scenery from a level's "decorations": its node tree comes from
// "ini/maps/animations/NAME.xml"; it keeps where it was placed and the action text it runs.
#include <string>

#include "app/GameTypes.h"
#include "engine/Node.h"
#include "framework/IntrusivePtr.h"

class Decoration : public engine::Node {
 public:
  static IntrusivePtr<Decoration> create(const std::string& name, const Point& position, const std::string& action);
  bool init(const std::string& name, const Point& position, const std::string& action);

  const Point& getStartPosition() const { return startPosition_; }
  const std::string& getActionDescription() const { return action_; }

 private:
  Point startPosition_;
  std::string action_;
};
