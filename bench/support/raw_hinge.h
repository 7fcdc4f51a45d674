// A spring hinge built with plain Bullet calls as the engine builds one: the
// linear and two angular axes locked, the hinge turning about z of `frame` (a
// world pose, from HingeFrame), its limits in degrees or free, and the spring's stiffness held
// under the engine's stability cap for these two bodies. The caller adds the
// constraint to its world and writes the stiffness on each step.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace fw::bench {

struct RawHinge {
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  float stiffness = 0;
};

struct HingeLimits {
  float min, max;  // degrees
};

// The world pose at `pivot` whose z is the hinge's (unit) axis.
inline btTransform HingeFrame(const btVector3& pivot, const btVector3& axis) {
  btVector3 x, y;
  btPlaneSpace1(axis, x, y);
  btMatrix3x3 basis(x.x(), y.x(), axis.x(), x.y(), y.y(), axis.y(), x.z(), y.z(), axis.z());
  return btTransform(basis, pivot);
}

inline RawHinge MakeRawHinge(btRigidBody& a, btRigidBody& b, const btTransform& frame,
                             std::optional<HingeLimits> limits, float spring, float step) {
  RawHinge j;
  j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(
      a, b, a.getWorldTransform().inverse() * frame, b.getWorldTransform().inverse() * frame);
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  c.setLimit(3, 0, 0);
  c.setLimit(4, 0, 0);
  if (limits)
    c.setLimit(5, -limits->max * SIMD_RADS_PER_DEG, -limits->min * SIMD_RADS_PER_DEG);
  else
    c.setLimit(5, 1, -1);
  c.enableSpring(5, true);
  // The cap, worked out once: the masses stay as built.
  c.calculateTransforms();
  btVector3 hinge = c.getCalculatedTransformB().getBasis().getColumn(2);
  auto turning = [&](btRigidBody& body, const btVector3& pivot) {
    return (body.getCenterOfMassPosition() - pivot).length2() / body.getInvMass() +
           1 / (body.getInvInertiaTensorWorld() * hinge).length();
  };
  float ta = turning(a, c.getCalculatedTransformA().getOrigin());
  float tb = turning(b, c.getCalculatedTransformB().getOrigin());
  j.stiffness = std::min(spring, 0.25f * (ta * tb / (ta + tb)) / (step * step));
  return j;
}

}  // namespace fw::bench
