#pragma once
// Base of everything a handle can point at in a scene: game objects, transforms, components.

#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>

#include "platform/core/Handle.h"

namespace Tarvio::Engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Objects come and go by the dozen with every copy of a template: small ones are recycled
  // through per-size free lists instead of the general heap. Single-threaded, like the handle
  // table.
  static void* operator new(std::size_t size);
  static void operator delete(void* ptr, std::size_t size) noexcept;
  static void* operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
  }
  static void operator delete(void* ptr, std::size_t size, std::align_val_t align) noexcept {
    ::operator delete(ptr, size, align);
  }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

  /// Puts the pooled blocks and the free handle slots back in address order, as a fresh process
  /// has them: after a big scene is torn down they sit in the order it freed them, and the next
  /// scene's objects would be strewn over all that memory. Only while no object is being made.
  static void TidyFreeLists();

  HandleId handle() const { return handle_; }
  /// The live object behind a handle, or null once it was destroyed.
  static Object* Resolve(HandleId id);  // inline below: every Ref::Get goes through it

 private:
  friend class World;
  friend class Instantiator;
  // Called when the object is destroyed: from now on every handle to it reads null.
  void ReleaseHandle();

  HandleId handle_;
  Object* cloneOf_ = nullptr;  // scratch for Instantiate: the copy made of this object
};

/// A handle to an object of type T (a GameObject, a Transform or a component). Reads as null
/// once the target is destroyed; check it (`if (ref)`) before use across frames.
namespace detail {
// Process-wide, so a handle stays meaningful (as null) after its world is gone.
constinit inline SlotTable<Object> objectTable;
}  // namespace detail

inline Object* Object::Resolve(HandleId id) {
  return detail::objectTable.Get(id);
}

template <class T>
class Ref {
 public:
  constexpr Ref() = default;
  constexpr Ref(std::nullptr_t) {}
  Ref(T* ptr) : id_(ptr ? static_cast<const Object*>(ptr)->handle() : HandleId{}) {}
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : id_(other.id()) {}

  T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
  T* operator->() const {
    T* p = Get();
    assert(p && "dereferencing a null or destroyed Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  /// Two refs are equal when they point at the same live object, or are both null.
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return id_ == o.id() || (Get() == nullptr && o.Get() == nullptr);
  }
  bool operator==(const T* p) const { return Get() == p; }

  HandleId id() const { return id_; }
  static Ref FromId(HandleId id) {
    Ref r;
    r.id_ = id;
    return r;
  }
  /// Checked down-cast: null when the target is not a U.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

 private:
  HandleId id_;
};

}  // namespace Tarvio::Engine
