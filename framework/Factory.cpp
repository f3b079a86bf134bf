#include "framework/Factory.h"

#include "engine/Layer.h"
#include "engine/Node.h"
#include "framework/Events.h"
#include "framework/FactoryWidgets.h"
#include "framework/LayerExt.h"
#include "framework/NodeExt.h"

Factory::Factory() {
  book<engine::Node>("node");
  bookVisibleType(*this, "sprite");
  bookVisibleType(*this, "bmlabel");
  bookVisibleType(*this, "label");
  bookVisibleType(*this, "menu");
  bookVisibleType(*this, "scrollmenu");
  bookVisibleType(*this, "menuitem");
  book<engine::Layer>("layer");
  book<LayerExt>("layerext");
  book<NodeExt_>("nodeext");
  bookVisibleType(*this, "progresstimer");
  book<EventAction>("action");
  book<EventRunAction>("runaction");
  book<EventRunEvent>("runevent");
  book<EventStopAction>("stopaction");
  book<EventStopAllAction>("stopallaction");
  book<EventSetProperty>("setproperty");
  book<EventPlaySound>("playsound");
  book<EventCreateNode>("createnode");
}

IntrusivePtr<engine::Ref> Factory::build(std::string_view name) const {
  auto it = objects_.find(name);
  if (it == objects_.end()) return nullptr;
  return it->second->build();
}

std::string Factory::nameOf(const engine::Ref* obj) const {
  if (!obj) return {};
  std::type_index t(typeid(*obj));
  for (auto& [name, builder] : objects_)
    if (builder->type() == t) return name;
  return {};
}
