// The engine lab with the figure's and the economy's components registered.
#pragma once

#include "platform/input.h"
#include "platform/prefs_store.h"
#include "test_support/engine_lab.h"

void RegisterPlayerComponents(fw::ComponentRegistry& r);
void RegisterEconomyComponents(fw::ComponentRegistry& r);

namespace fw::testing {

class EconomyLab : public EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    RegisterPlayerComponents(ComponentRegistry::Global());
    RegisterEconomyComponents(ComponentRegistry::Global());
  }

  Engine& Launch() { return NewEngine(); }

  // Live components of type T, in every scene and among the survivors.
  template <class T>
  int Count() const {
    int n = 0;
    for (Component* c : engine_->liveComponents()) n += dynamic_cast<T*>(c) != nullptr;
    return n;
  }
  // One pointer event at screen pixels (x, y), then a frame.
  void Pointer(InputEvent::Kind kind, float x, float y) {
    InputEvent e;
    e.kind = kind;
    e.position = {x, y};
    engine_->input().Queue(e);
    RunFrames(1);
  }
  // What is on disk now, as the next launch would read it.
  PrefsStore OnDisk() const { return PrefsStore(dir_.path() / "data" / "prefs.json"); }
};

}  // namespace fw::testing
