// Scene objects: identity, activation and component ownership.
#include "platform/game_object.h"

#include "platform/component.h"
#include "platform/engine_internal.h"

namespace fw {

GameObject::GameObject(Engine& engine, ObjectId id, std::string name)
    : engine_(engine), id_(id), name_(std::move(name)) {}

// Defined here, where Component is a complete type: the header only forward-declares it, and
// destroying `components_` needs the full definition.
GameObject::~GameObject() = default;

// The flag changes before the engine is told, and setting the same value again sends no notice.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  EngineParts::OnActiveChanged(*this);
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent())
    p = t->gameObject().name() + "/" + p;
  return p;
}

// The owner and callback set are filled in before the engine hears of the component, which
// `components_` already owns by then.
Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->callbacks_ = raw->CallbacksTaken();
  components_.push_back(std::move(c));
  EngineParts::OnComponentAdded(*raw);
  return raw;
}

Component* GameObject::GetComponentByType(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->TypeName() == typeName) return c.get();
  return nullptr;
}

}  // namespace fw
