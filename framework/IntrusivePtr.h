#pragma once
// Handle to one reference-counted engine object (engine::Ref). Making a handle from a pointer
// takes a reference, copying takes another, destroying or resetting gives it back.
// make_intrusive<T>(...) builds a new T and returns the handle holding its only reference
// (such objects are not in the autorelease pool).
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/Ref.h"

template <class T>
class IntrusivePtr {
 public:
  using element_type = T;

  IntrusivePtr() = default;
  IntrusivePtr(std::nullptr_t) {}
  IntrusivePtr(T* p) : p_(p) { if (p_) p_->retain(); }
  IntrusivePtr(const IntrusivePtr& o) : p_(o.p_) { if (p_) p_->retain(); }
  IntrusivePtr(IntrusivePtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  IntrusivePtr(const IntrusivePtr<U>& o) : p_(o.ptr()) { if (p_) p_->retain(); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  IntrusivePtr(IntrusivePtr<U>&& o) noexcept : p_(o.detach()) {}
  virtual ~IntrusivePtr() { if (p_) p_->release(); }

  IntrusivePtr& operator=(const IntrusivePtr& o) { reset(o.p_); return *this; }
  IntrusivePtr& operator=(IntrusivePtr&& o) noexcept {
    if (this != &o) {
      T* old = p_;
      p_ = o.p_;
      o.p_ = nullptr;
      if (old) old->release();
    }
    return *this;
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  IntrusivePtr& operator=(const IntrusivePtr<U>& o) { reset(o.ptr()); return *this; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  IntrusivePtr& operator=(IntrusivePtr<U>&& o) {
    T* old = p_;
    p_ = o.detach();
    if (old) old->release();
    return *this;
  }
  IntrusivePtr& operator=(T* p) { reset(p); return *this; }
  IntrusivePtr& operator=(std::nullptr_t) { reset(); return *this; }

  // Takes the new reference before giving the old one back; the same object changes nothing.
  void reset(T* p = nullptr) {
    if (p == p_) return;
    if (p) p->retain();
    T* old = p_;
    p_ = p;
    if (old) old->release();
  }
  // Gives up the pointer without releasing it (the caller now owns that reference).
  T* detach() { T* p = p_; p_ = nullptr; return p; }

  T* ptr() const { return p_; }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  operator T*() const { return p_; }

  template <class U>
  bool operator==(const IntrusivePtr<U>& o) const { return p_ == o.ptr(); }
  bool operator==(const T* p) const { return p_ == p; }
  bool operator==(std::nullptr_t) const { return p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// Builds a T and hands back the handle holding its only reference (count 1).
template <class T, class... Args>
IntrusivePtr<T> make_intrusive(Args&&... args) {
  IntrusivePtr<T> h;
  T* p = new T(std::forward<Args>(args)...);
  h.reset(p);
  p->release();  // the handle's reference is now the only one
  return h;
}

// Cast between handles; empty when the object is not a U.
template <class U, class T>
IntrusivePtr<U> intrusive_cast(const IntrusivePtr<T>& p) {
  return IntrusivePtr<U>(dynamic_cast<U*>(p.ptr()));
}

template <class T>
struct std::hash<IntrusivePtr<T>> {
  std::size_t operator()(const IntrusivePtr<T>& p) const noexcept { return std::hash<T*>()(p.ptr()); }
};
