#pragma once
// Process-wide table from type name (case-sensitive) to a builder. Data files create nodes,
// events and awards by these names; build() gives an empty handle for an unknown name and
// build<T>() also for an object that is not a T.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "app/Singlton.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "framework/IntrusivePtr.h"

namespace factory_detail {

template <class T, class = void>
struct HasCreate : std::false_type {};
template <class T>
struct HasCreate<T, std::void_t<decltype(T::create())>> : std::true_type {};

// T::create() either returns an IntrusivePtr (the game's classes) or a raw pointer that the
// engine has put in its autorelease pool; both end up as a handle holding a reference.
template <class T, class R>
IntrusivePtr<engine::Ref> toHandle(R&& r) {
  if constexpr (std::is_pointer_v<std::decay_t<R>>) return IntrusivePtr<engine::Ref>(r);
  else return IntrusivePtr<engine::Ref>(r.ptr());
}

}  // namespace factory_detail

class Factory : public Singlton<Factory> {
 public:
  class IObject : public engine::Ref {
   public:
    ~IObject() override = default;
    virtual IntrusivePtr<engine::Ref> build() = 0;
    // The type of what build() makes.
    virtual std::type_index type() const = 0;
    // build() as a node, or empty when the type is no node.
    virtual IntrusivePtr<engine::Node> buildNode() = 0;
  };

  // Builds a T that has passed its init() (empty when init fails).
  template <class T>
  class Object : public IObject {
   public:
    std::type_index type() const override { return typeid(T); }
    IntrusivePtr<engine::Node> buildNode() override {
      if constexpr (std::is_base_of_v<engine::Node, T>) {
        IntrusivePtr<engine::Ref> r = build();
        return IntrusivePtr<engine::Node>(static_cast<engine::Node*>(static_cast<T*>(r.ptr())));
      } else {
        return nullptr;
      }
    }
    IntrusivePtr<engine::Ref> build() override {
      if constexpr (factory_detail::HasCreate<T>::value) {
        return factory_detail::toHandle<T>(T::create());
      } else {
        auto p = make_intrusive<T>();
        if (!p->init()) return nullptr;
        return IntrusivePtr<engine::Ref>(p.ptr());
      }
    }
  };

  // Builds through T::create(nullptr) (objects made without their picture).
  template <class T>
  class ObjectPointer : public IObject {
   public:
    std::type_index type() const override { return typeid(T); }
    IntrusivePtr<engine::Node> buildNode() override {
      if constexpr (std::is_base_of_v<engine::Node, T>) {
        IntrusivePtr<engine::Ref> r = build();
        return IntrusivePtr<engine::Node>(static_cast<engine::Node*>(static_cast<T*>(r.ptr())));
      } else {
        return nullptr;
      }
    }
    IntrusivePtr<engine::Ref> build() override { return factory_detail::toHandle<T>(T::create(nullptr)); }
  };

  Factory();

  template <class T>
  void book(const std::string& name) {
    objects_[name] = make_intrusive<Object<T>>();
    forgetRecent();
  }
  template <class T>
  void book_pointer(const std::string& name) {
    objects_[name] = make_intrusive<ObjectPointer<T>>();
    forgetRecent();
  }

  IntrusivePtr<engine::Ref> build(std::string_view name) const;
  // build<engine::Node>(name) without a run-time cast.
  IntrusivePtr<engine::Node> buildNode(std::string_view name) const;

  template <class T>
  IntrusivePtr<T> build(std::string_view name) const {
    IntrusivePtr<engine::Ref> obj = build(name);
    return IntrusivePtr<T>(dynamic_cast<T*>(obj.ptr()));  // a wrong type is released with obj
  }

  bool isBooked(std::string_view name) const { return objects_.find(name) != objects_.end(); }
  // The first booked name (in name order) that builds exactly the type of obj; "" when none.
  std::string nameOf(const engine::Ref* obj) const;

 private:
  std::map<std::string, IntrusivePtr<IObject>, std::less<>> objects_;
  IObject* find(std::string_view name) const;
  struct Recent {
    std::string name;
    IObject* builder = nullptr;
  };
  void forgetRecent() {
    for (auto& r : recent_) r = Recent();
  }
  mutable std::array<Recent, 4> recent_;
  mutable unsigned nextRecent_ = 0;
};
