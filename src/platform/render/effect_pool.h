// Ready copies of short-lived effect templates (dust puffs, bursts), reused in
// place of a copy built and destroyed each time, so that play allocates nothing.
// A copy is ready while its root is switched off. Playing one places it,
// rewinds its particle emitters and starts its components again, in the same
// frame step where a fresh copy's Starts would run, so it looks and draws from
// the effects' stream exactly as a fresh copy would. It goes back (switched
// off) where a fresh copy would be destroyed: after its given time, or once
// every emitter of it has faded out. The copies belong to the scene and go with
// it. Main thread only.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/handle.h"

namespace fw {

class EffectPool final : public EngineService {
 public:
  explicit EffectPool(Engine& engine) : engine_(engine) {}
  static EffectPool& Current() { return Engine::Current().Service<EffectPool>(); }

  // Builds `count` more ready copies of `prefab` now, before they are needed.
  void Reserve(const Prefab& prefab, int count);
  // A copy of `prefab` at `position`: a ready one, else a new one kept for
  // later. `seconds` > 0: it goes back after that much game time, as a copy
  // given to Destroy(copy, seconds) would end.
  GameObject& Play(const Prefab& prefab, Vec3 position, Quat rotation, float seconds = 0);

  int copies(const Prefab& prefab) const;
  void Tick() override;  // puts back the copies whose time is up or whose emitters faded

 private:
  struct Copy {
    Prefab prefab;
    Handle<GameObject> object;
    double due = -1;  // game time it goes back; below 0: when its emitters have faded
  };
  Copy& Add(const Prefab& prefab);

  Engine& engine_;
  std::vector<Copy> copies_;
};

}  // namespace fw
