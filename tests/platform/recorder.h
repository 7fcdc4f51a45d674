// A component that writes every callback it receives into one journal, as
// "<label>.<Callback>" (the label is its object's name unless set), and runs
// whatever a test hung on a callback right after noting it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/physics/collider.h"
#include "platform/routine.h"

namespace fw::testing {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Component {
  FW_COMPONENT(Recorder)
 public:
  static void Describe(TypeBuilder<Recorder>& t) {
    t.Field("label", &Recorder::label)
        .Field("partner", &Recorder::partner)
        .Field("steps", &Recorder::steps);
  }
  std::string label;
  Handle<Recorder> partner;
  int steps = 0;  // FixedUpdates so far
  bool throwInUpdate = false;
  // Runs after the named callback is noted ("Update", "OnDestroy", ...).
  std::map<std::string, std::function<void()>> then;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override {
    ++steps;
    Note("FixedUpdate");
  }
  void Update() override {
    Note("Update");
    if (throwInUpdate) throw SceneError("boom");
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }
  void OnCollisionEnter(const Collision& c) override {
    Note(("Collision " + Of(c.gameObject)).c_str());
  }
  void OnTriggerEnter(Collider& other) override {
    Note(("TriggerEnter " + Of(&other.gameObject())).c_str());
  }
  void OnTriggerStay(Collider& other) override {
    Note(("TriggerStay " + Of(&other.gameObject())).c_str());
  }
  void Later() { Note("Invoked"); }
  // Notes "Waited" the frame after the one it starts in.
  Routine WaitAFrame() {
    co_await NextFrame{};
    Note("Waited");
  }

  void Note(const char* what) {
    Journal().push_back(Name() + "." + what);
    if (auto it = then.find(what); it != then.end()) it->second();
  }

 private:
  std::string Name() const { return label.empty() ? gameObject().name() : label; }
  static std::string Of(const GameObject* o) { return o->name(); }
};

}  // namespace fw::testing
