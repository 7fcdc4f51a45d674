// A scene object: name, tag, active flag, transform, and the components it owns.
// Objects are created, found and destroyed through the engine (engine.h). Main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/transform.h"

namespace fw {

class Component;
class Engine;

// Implemented by the physics layer on objects that carry bodies or colliders,
// so that moving a transform can teleport them.
class TransformListener {
 public:
  virtual void OnTransformMoved() = 0;

 protected:
  ~TransformListener() = default;
};

class GameObject {
 public:
  GameObject(Engine& engine, ObjectId id, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activating runs pending Awakes and OnEnables below; deactivating runs OnDisables.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return engine_; }
  ObjectId id() const { return id_; }
  // True from the moment it is marked for destruction.
  bool destroyed() const { return destroyed_; }
  // Path from its root, "Root/Child/Leaf".
  std::string path() const;

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Searches this object, then its descendants depth first (active ones only
  // unless includeInactive).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
  }
  // Takes ownership; runs Awake at once when the object is active and live.
  Component* AddComponent(std::unique_ptr<Component> c);
  Component* GetComponentByType(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  void SetTransformListener(TransformListener* l) { listener_ = l; }
  TransformListener* transformListener() const { return listener_; }
  uint64_t creationOrder() const { return creationOrder_; }
  // The notices (CallbackBit) its components started so far take. Only a
  // started component receives notices, and none starts while a step's are
  // delivered, so the physics layer builds none outside this set. Never
  // cleared: a removed component leaves a superset.
  uint8_t noticesTaken() const { return noticesTaken_; }

 private:
  friend class Engine;
  friend class Transform;

  Engine& engine_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object goes live
  bool live_ = false;               // registered with the engine (not a half-built load)
  bool destroyed_ = false;
  bool survives_ = false;  // roots only: kept across scene changes
  uint64_t creationOrder_ = 0;
  uint8_t noticesTaken_ = 0;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  TransformListener* listener_ = nullptr;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* c = GetComponent<T>()) return c;
  for (Transform* child : transform_.children())
    if (auto* c = child->gameObject().GetComponentInChildren<T>(includeInactive)) return c;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace fw
