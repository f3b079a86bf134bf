#include "framework/Factory.h"

Factory::Factory() {}

IntrusivePtr<engine::Ref> Factory::build(const std::string& name) const {
  auto it = objects_.find(name);
  if (it == objects_.end()) return nullptr;
  return it->second->build();
}
