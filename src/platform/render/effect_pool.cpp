// The effect pool: ready copies switched off, rewound and restarted on reuse.
#include "platform/render/effect_pool.h"

#include <algorithm>

#include "platform/engine_internal.h"
#include "platform/errors.h"
#include "platform/frame_clock.h"
#include "platform/render/particle_emitter.h"

namespace fw {

namespace {

// Calls fn(emitter) for each particle emitter of the subtree, switched off or not.
template <class F>
void ForEachEmitter(GameObject& o, F&& fn) {
  for (auto& c : o.components())
    if (auto* e = dynamic_cast<ParticleEmitter*>(c.get())) fn(*e);
  for (Transform* child : o.transform().children()) ForEachEmitter(child->gameObject(), fn);
}

// Every emitter of the copy has faded and switched its object off (none: never).
bool Faded(GameObject& o) {
  int emitters = 0, on = 0;
  ForEachEmitter(o, [&](ParticleEmitter& e) {
    ++emitters;
    on += e.gameObject().activeInHierarchy();
  });
  return emitters > 0 && on == 0;
}

}  // namespace

void EffectPool::Reserve(const Prefab& prefab, int count) {
  // Copies of an earlier scene went with it.
  std::erase_if(copies_, [](const Copy& c) { return !c.object; });
  for (int i = 0; i < count; ++i) Add(prefab);
}

EffectPool::Copy& EffectPool::Add(const Prefab& prefab) {
  GameObject& o = engine_.Instantiate(prefab);
  // Its Awakes ran; its Starts wait until it is played.
  o.SetActive(false);
  ForEachEmitter(o, [](ParticleEmitter& e) { e.Rewind(); });
  copies_.push_back({prefab, Handle<GameObject>(&o)});
  return copies_.back();
}

GameObject& EffectPool::Play(const Prefab& prefab, Vec3 position, Quat rotation, float seconds) {
  if (!prefab) throw SceneError("an effect of an empty template");
  auto ready = std::find_if(copies_.begin(), copies_.end(), [&](const Copy& c) {
    GameObject* o = c.object.get();
    return o && c.prefab.data() == prefab.data() && !o->activeSelf() && !o->destroyed();
  });
  Copy& copy = ready != copies_.end() ? *ready : Add(prefab);
  GameObject& o = *copy.object;
  o.transform().SetPosition(position);
  o.transform().SetRotation(rotation);
  // Emitters that faded switched their own objects off: on again while the root
  // is still off, so the root's switch-on wakes the whole copy in order.
  ForEachEmitter(o, [](ParticleEmitter& e) {
    e.Rewind();
    e.gameObject().SetActive(true);
  });
  o.SetActive(true);
  EngineParts::Restart(o);
  copy.due = seconds > 0 ? engine_.time() + seconds : -1;
  return o;
}

int EffectPool::copies(const Prefab& prefab) const {
  return static_cast<int>(std::count_if(copies_.begin(), copies_.end(), [&](const Copy& c) {
    return c.object && c.prefab.data() == prefab.data();
  }));
}

void EffectPool::Tick() {
  for (Copy& c : copies_) {
    GameObject* o = c.object.get();
    if (!o || !o->activeSelf() || o->destroyed()) continue;
    bool done = c.due >= 0 ? FrameClock::Reached(engine_.time(), c.due) : Faded(*o);
    if (done) o->SetActive(false);
  }
}

}  // namespace fw
