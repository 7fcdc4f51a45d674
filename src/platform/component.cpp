// Component base: enable flag, routines and delayed calls on the owning engine.
#include "platform/component.h"

#include "platform/engine.h"

namespace fw {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  GameObject& o = gameObject();
  if (!awoken_ || !o.activeInHierarchy() || o.destroyed()) return;
  Engine& e = o.engine();
  if (enabled && !onEnableCalled_) {
    onEnableCalled_ = true;
    e.Guard(this, "OnEnable", [this] { OnEnable(); });
  } else if (!enabled && onEnableCalled_) {
    onEnableCalled_ = false;
    e.Guard(this, "OnDisable", [this] { OnDisable(); });
  }
}

bool Component::isActiveAndEnabled() const {
  const GameObject& o = gameObject();
  return enabled_ && awoken_ && o.activeInHierarchy() && !o.destroyed();
}

RoutineId Component::StartCoroutine(Routine routine) {
  return gameObject().engine().StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) { gameObject().engine().StopRoutine(id); }

void Component::StopAllCoroutines() { gameObject().engine().StopRoutines(*this); }

void Component::ScheduleInvoke(std::function<void()> call, float seconds) {
  gameObject().engine().ScheduleInvoke(*this, std::move(call), seconds);
}

}  // namespace fw
