// The base of every component: the engine's callbacks (called on the main
// thread, in the frame order documented in engine.h), routines and delayed calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "platform/game_object.h"
#include "platform/routine.h"

namespace fw {

template <class T>
class TypeBuilder;
class Collider;
struct Collision;
struct PointerEvent;

// Every concrete component type declares its registered name:
//   FW_COMPONENT(PlayerBF)
// and a static `void Describe(TypeBuilder<PlayerBF>&)` listing its fields (fields.h).
#define FW_COMPONENT(Type)                                                                        \
 public:                                                                                          \
  static constexpr std::string_view kTypeName = #Type;                                            \
  std::string_view TypeName() const override { return kTypeName; }                                \
  uint8_t CallbacksTaken() const override {                                                       \
    return ::fw::CallbackBits<decltype(&Type::OnCollisionEnter), decltype(&Type::OnTriggerEnter), \
                              decltype(&Type::OnTriggerStay), decltype(&Type::FixedUpdate),       \
                              decltype(&Type::Update), decltype(&Type::LateUpdate)>();            \
  }

// The per-step callbacks and physics notices a component can take, a bit
// each: the engine calls none that its type leaves as Component's own.
enum CallbackBit : uint8_t {
  kCollisionEnterNotice = 1,
  kTriggerEnterNotice = 2,
  kTriggerStayNotice = 4,
  kFixedUpdateCall = 8,
  kUpdateCall = 16,
  kLateUpdateCall = 32,
  kAllCallbacks = 63
};

class Component {
 public:
  virtual ~Component() = default;
  virtual std::string_view TypeName() const = 0;
  // The callbacks its type overrides (FW_COMPONENT finds them); all of them
  // for a type that does not say.
  virtual uint8_t CallbacksTaken() const { return kAllCallbacks; }

  // Lifecycle. Awake runs once when the object is first live and active;
  // OnEnable after it and on every re-activation; Start before the component's
  // first FixedUpdate, Update or notice.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}

  // Physics notices, after each physics step (contact begins, trigger enters, trigger stays).
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}

  // Pointer notices on a screen control carried by this object, and a press on its collider.
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnMouseDown() {}

  // Application notices: paused true/false (false once right after Awake), quit.
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  template <class T>
  T* GetComponent() const {
    return object_->GetComponent<T>();
  }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on a live active object not marked for destruction.
  bool isActiveAndEnabled() const;

  // Runs the routine's first step now; later steps in the frame loop.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Calls `method` after `seconds` of game time, unless the object is gone by then.
  template <class T>
  void Invoke(void (T::*method)(), float seconds) {
    static_assert(std::is_base_of_v<Component, T>);
    ScheduleInvoke(static_cast<void (Component::*)()>(method), seconds);
  }

 private:
  friend class Engine;
  friend class GameObject;
  void ScheduleInvoke(void (Component::*method)(), float seconds);

  GameObject* object_ = nullptr;
  uint8_t callbacks_ = kAllCallbacks;  // CallbacksTaken(), kept when it is added
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not since
};

// The bits whose callbacks a type's member pointers (`&Type::Update` and so
// on) show it overrides: a callback it does not override is still
// Component's own.
template <class CollisionEnter, class TriggerEnter, class TriggerStay, class Fixed, class Frame,
          class Late>
constexpr uint8_t CallbackBits() {
  using Notice = void (Component::*)(Collider&);
  using Call = void (Component::*)();
  return (std::is_same_v<CollisionEnter, void (Component::*)(const Collision&)>
              ? 0
              : kCollisionEnterNotice) |
         (std::is_same_v<TriggerEnter, Notice> ? 0 : kTriggerEnterNotice) |
         (std::is_same_v<TriggerStay, Notice> ? 0 : kTriggerStayNotice) |
         (std::is_same_v<Fixed, Call> ? 0 : kFixedUpdateCall) |
         (std::is_same_v<Frame, Call> ? 0 : kUpdateCall) |
         (std::is_same_v<Late, Call> ? 0 : kLateUpdateCall);
}

}  // namespace fw
