#pragma once
#include "engine/Node.h"

namespace engine {

// The root of a drawn tree; the director runs one scene at a time.
class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
};

}  // namespace engine
