// The physics world on Bullet: owns the dynamics world, steps it, gathers
// contact and trigger notices after each step and dispatches them in a fixed
// order. One per engine; rebuilt fresh on every scene load (Bullet is only
// bit-reproducible in a fresh world). Main thread only, like every physics
// header but bullet_memory.h.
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
  // Delivers the notices of the last step, after it and never from inside
  // Bullet: contact begins, then trigger enters, then trigger stays; each by
  // the receiving object's creation order, then the other's. Both colliders of
  // a pair are told.
  //
  // Touching, exactly: after each step every contact point Bullet keeps for a
  // pair (it drops those a few cm apart) is measured again at the bodies' new
  // poses, and the pair's distance is that of its deepest point (negative:
  // overlapping).
  // A pair that is not touching begins to touch at a step that leaves it at
  // 1 mm or less; it stays touching while it is 1 cm or less and stops at the
  // first step that leaves it farther apart (or with no point at all), so a
  // resting contact that hovers about 0 begins once. A begin or an enter comes
  // at the step a touch begins; a stay comes every step it touches, the first
  // included.
  //
  // What a callback may do: destroy objects (at once or at the end of the
  // frame), disable or enable components and objects, change colliders,
  // bodies and joints, move transforms, and instantiate templates. Bullet sees
  // the changes before the next step or query. A notice still pending for a
  // collider that is destroyed or disabled by the time its turn comes is
  // dropped; the others are delivered in order with the data of the step. A
  // collider added in a callback gets notices from the next step on.
  void DispatchNotices();

  // Nearest hit first. `maxDistance` is clamped to 1e18 m (Bullet finds
  // nothing on longer rays in single precision). Triggers are hit too.
  // Hits live as physics.h says.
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
