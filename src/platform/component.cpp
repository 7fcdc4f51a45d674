// Component base: enable flag, routines and delayed calls on the owning engine.
#include "platform/component.h"

#include "platform/engine_internal.h"

namespace fw {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  GameObject& o = gameObject();
  // The new flag is already stored, so a change made before Awake or on an inactive object is
  // kept, but no callback runs here.
  if (!awoken_ || !o.activeInHierarchy() || o.destroyed()) return;
  if (enabled && !onEnableCalled_) {
    // Set before the callback, so that if OnEnable disables its own component, the nested call
    // sees it as enabled and runs OnDisable.
    onEnableCalled_ = true;
    EngineParts::Guard(*this, "OnEnable", [this] { OnEnable(); });
  } else if (!enabled && onEnableCalled_) {
    onEnableCalled_ = false;
    EngineParts::Guard(*this, "OnDisable", [this] { OnDisable(); });
  }
}

bool Component::isActiveAndEnabled() const {
  const GameObject& o = gameObject();
  return enabled_ && awoken_ && o.activeInHierarchy() && !o.destroyed();
}

RoutineId Component::StartCoroutine(Routine routine) {
  return EngineParts::StartRoutine(*this, std::move(routine));
}

// Only the engine and the id are passed on, not this component.
void Component::StopCoroutine(RoutineId id) { EngineParts::StopRoutine(gameObject().engine(), id); }

void Component::StopAllCoroutines() { EngineParts::StopRoutines(*this); }

void Component::ScheduleInvoke(void (Component::*method)(), float seconds) {
  EngineParts::ScheduleInvoke(*this, method, seconds);
}

}  // namespace fw
