// What only the scene builder and the engine layer's own parts (objects,
// components, transforms) reach inside the engine for, and the records the
// engine's source files share. Game code and tests of game code never include
// this: engine.h is the engine's whole face to them. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace fw {

struct Engine::Slot {
  std::unique_ptr<GameObject> object;
  uint32_t generation = 1;
};

struct Engine::RoutineRecord {
  RoutineId id;
  Component* owner;
  ObjectId ownerId;
  Routine::HandleType handle;
  double due = 0;
  int startFrame = 0;
  bool finished = false;
};

struct Engine::InvokeRecord {
  Component* owner;
  ObjectId ownerId;
  double due;
  uint64_t seq;
  void (Component::*method)();
};

class EngineParts {
 public:
  // ---- The scene builder ----
  // A detached object is not live: finds, handles' owners and callbacks ignore it
  // until GoLive. Handles to it already resolve, so references can be wired.
  static GameObject& CreateDetached(Engine& e, std::string name) {
    return e.NewObject(std::move(name));
  }
  // Registers detached subtrees (as roots, or under `parent`), then runs their
  // Awakes in order (file order for scenes).
  static void GoLive(Engine& e, const std::vector<GameObject*>& roots,
                     Transform* parent = nullptr) {
    e.GoLive(roots, parent);
  }
  // Frees a detached subtree after a failed build.
  static void Discard(Engine& e, GameObject& root) { e.Discard(root); }

  // ---- Components ----
  static RoutineId StartRoutine(Component& owner, Routine r) {
    return owner.gameObject().engine().StartRoutine(owner, std::move(r));
  }
  static void StopRoutine(Engine& e, RoutineId id) { e.StopRoutine(id); }
  static void StopRoutines(const Component& owner) {
    owner.gameObject().engine().StopRoutines(owner);
  }
  static void ScheduleInvoke(Component& owner, void (Component::*method)(), float seconds) {
    owner.gameObject().engine().ScheduleInvoke(owner, method, seconds);
  }

  // Runs `fn`, turning an exception into an error report for `c`.
  static void Guard(Component& c, const char* callback, const std::function<void()>& fn) {
    c.gameObject().engine().Guard(&c, callback, fn);
  }

  // ---- Objects and transforms ----
  static void OnComponentAdded(Component& c) { c.gameObject().engine().OnComponentAdded(c); }
  static void OnActiveChanged(GameObject& o) { o.engine().OnActiveChanged(o); }
  // Every awoken component of the subtree starts again, queued behind those
  // waiting now, as a fresh copy's would be (reused effect objects).
  static void Restart(GameObject& o) { o.engine().Restart(o); }
  static void OnReparented(GameObject& o, bool wasRoot) { o.engine().OnReparented(o, wasRoot); }
};

}  // namespace fw
