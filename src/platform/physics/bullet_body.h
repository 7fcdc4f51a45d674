// Internal to the physics layer: the Bullet objects behind the components, and
// conversions between our math types and Bullet's. Game code never includes it.
// Main thread only.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/physics/physics_id.h"

namespace fw {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// One collision object in the world: a rigid body with its solid colliders, or
// one static or trigger collider.
struct PhysicsBody {
  enum class Kind { Dynamic, Static, Trigger };
  Kind kind = Kind::Static;
  std::unique_ptr<btCollisionObject> object;             // a btRigidBody when Dynamic
  std::unique_ptr<btCollisionShape> shape;               // the one shape, or the compound
  std::vector<std::unique_ptr<btCollisionShape>> parts;  // a compound's children
  std::vector<PhysicsId> colliders;  // by compound child index; one entry otherwise
  Vec3 velocityBeforeStep;           // for the contacts' relative velocity

  btRigidBody* rigid() const { return static_cast<btRigidBody*>(object.get()); }
  // The collider a contact point or ray hit names (Bullet gives the compound
  // child index); an invalid handle when there is none.
  PhysicsId ColliderAt(int childIndex) const {
    if (colliders.size() == 1) return colliders[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(colliders.size())) return {};
    return colliders[static_cast<size_t>(childIndex)];
  }
};

// Sets the mass and the inertia its shape gives (a unit inertia without colliders),
// times `inertiaScale`. Without updateInertiaTensor Bullet keeps turning the body
// with the old inertia.
inline void ApplyMass(btRigidBody& b, float mass, float inertiaScale) {
  btVector3 inertia(1, 1, 1);
  const btCollisionShape* shape = b.getCollisionShape();
  if (shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->calculateLocalInertia(mass, inertia);
  b.setMassProps(mass, inertia * inertiaScale);
  b.updateInertiaTensor();
}

// A hinge's Bullet constraint, and its frames from the first build so that a
// rebuilt constraint keeps the same zero angle. A is the connected body (or the
// world), B the joint's own body; the frames' Z axis is the hinge axis.
struct JointConstraint {
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  btRigidBody* bodyA = nullptr;  // nullptr: the world
  btRigidBody* bodyB = nullptr;
  bool framed = false;
  bool framedToWorld = false;
  btTransform frameInA = btTransform::getIdentity();
  btTransform frameInB = btTransform::getIdentity();
};

struct JointLimits;
// A hinge's limits on its constraint's free axis, or none.
void ApplyHingeLimits(btGeneric6DofSpring2Constraint& c, bool use, const JointLimits& limits);

}  // namespace fw
