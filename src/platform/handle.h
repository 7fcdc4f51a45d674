// Generation-checked references to objects and components: a handle reads as
// empty once its object is destroyed (or its engine is gone), and dereferencing
// an empty handle raises a SceneError instead of touching freed memory.
// Main thread: a handle resolves against the calling thread's current engine.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/errors.h"

namespace fw {

class GameObject;
class Component;
class Transform;

struct ObjectId {
  uint32_t engine = 0;  // serial of the engine that made the object
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

// Implemented by the engine: the live object with this id, or nullptr.
GameObject* ResolveObject(ObjectId id);
ObjectId IdOf(const GameObject* o);
ObjectId IdOf(const Component* c);
ObjectId IdOf(const Transform* t);
[[noreturn]] void ThrowEmptyHandle(const char* typeName);

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : ptr_(p) {
    if (p) id_ = IdOf(p);
  }

  // The referenced object, or nullptr when empty or destroyed.
  T* get() const {
    if (!ptr_ || !ResolveObject(id_)) return nullptr;
    return ptr_;
  }
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* p = get();
    if (!p) ThrowEmptyHandle(typeid(T).name());
    return *p;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  template <class U>
  requires std::is_base_of_v<T, U> Handle(const Handle<U>& o) : Handle(o.get()) {}

 private:
  ObjectId id_;
  T* ptr_ = nullptr;
};

}  // namespace fw
