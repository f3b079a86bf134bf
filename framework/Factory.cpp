/*
 * Fills the table of type names and looks builders up in it. The constructor books the built-in
 * nodes and events, and further book calls may add names or replace them. Both build functions go
 * through find, which keeps a small cache of recent hits in front of the map.
 */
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

Factory::IObject* Factory::find(std::string_view name) const {
  // Layouts build the same few types over and over: the names found last are tried first.
  for (auto& r : recent_)
    if (r.builder && name == r.name) return r.builder;
  auto it = objects_.find(name);
  if (it == objects_.end()) return nullptr;
  // Slots are overwritten in turn, so the fifth distinct name replaces the first. The builder is a
  // raw pointer owned by objects_, which is why booking has to clear this cache. Unknown names are
  // not cached.
  Recent& slot = recent_[nextRecent_++ % recent_.size()];
  slot.name = it->first;
  slot.builder = it->second.ptr();
  return slot.builder;
}

IntrusivePtr<engine::Node> Factory::buildNode(std::string_view name) const {
  IObject* o = find(name);
  return o ? o->buildNode() : nullptr;
}

IntrusivePtr<engine::Ref> Factory::build(std::string_view name) const {
  IObject* o = find(name);
  return o ? o->build() : nullptr;
}

std::string Factory::nameOf(const engine::Ref* obj) const {
  if (!obj) return {};
  // Compares the exact dynamic type: an EventRunAction gives "runaction", not the "action" of its
  // base.
  std::type_index t(typeid(*obj));
  for (auto& [name, builder] : objects_)
    if (builder->type() == t) return name;
  return {};
}
