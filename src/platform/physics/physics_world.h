// The physics world on Bullet: owns the dynamics world, steps it, gathers
// contact and trigger notices after each step and dispatches them in a fixed
// order. One per engine; rebuilt fresh on every scene load (Bullet is only
// bit-reproducible in a fresh world). Main thread only.
//
// Components register themselves when enabled and leave when disabled; the
// Bullet objects behind them are built lazily, before the next step or query,
// so a template's colliders can join their body in any order.
#pragma once

#include <memory>
#include <vector>

namespace fw {

class BulletWorld;
class Collider;
class Engine;
class HingeJoint;
class PhysicsSettings;
class Rigidbody;
struct Ray;
struct RaycastHit;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // A fresh Bullet world holding the bodies and colliders of the live objects
  // that remain (the survivors of a scene change); their velocities are kept.
  void Rebuild();
  // One physics step of `dt` seconds, in the world's substeps: drag, the
  // angular-speed caps and the joint springs are applied first; forces are
  // cleared after it; poses are written back to the transforms.
  void Step(float dt);
  // Contact begins, then trigger enters, then trigger stays; each by the
  // receiving object's creation order, then the other's. Both colliders of a
  // pair are told. A pair touches from the step that leaves its colliders
  // within 1 mm of each other (resting contacts hover around 0) until they are
  // more than 1 cm apart; a stay comes every step it touches, the first included.
  void DispatchNotices();

  // Nearest hit first. `maxDistance` is clamped to 1e18 m (Bullet finds
  // nothing on longer rays in single precision). Triggers are hit too.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance);

  // Builds the Bullet objects that registrations left pending (steps and
  // queries do it themselves; bodies do it when game code reads them).
  void Sync();

  // The settings component enabled last holds (PhysicsSettings calls these).
  void Add(PhysicsSettings& settings);
  void Remove(PhysicsSettings& settings);

  // For the physics components: registration, and the records their handles name.
  BulletWorld& bullet() { return *impl_; }

 private:
  std::unique_ptr<BulletWorld> impl_;
};

}  // namespace fw
