// HingeJoint: scene fields, setters, its limits, and the angle read from its
// constraint. Building and the per-step spring live in the world (physics_shapes.cpp).
#include "platform/physics/hinge_joint.h"

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/fields.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace fw {

// Connects a hinge's fields to its constraint in the physics world. Enabling checks the joint and
// registers it, and the stored handle is the way back to its record. Changes to the connected
// body, anchor or axis ask the world to build the joint again, while limit changes are written
// straight into an existing constraint. Reading the angle or the gap first brings the constraint's
// frames up to date.
void JointSpring::Describe(StructBuilder<JointSpring>& s) {
  s.Field("spring", &JointSpring::spring, Limits::AtLeast(0))
      .Field("damper", &JointSpring::damper, Limits::AtLeast(0))
      .Field("targetPosition", &JointSpring::targetPosition);
}

void JointLimits::Describe(StructBuilder<JointLimits>& s) {
  s.Field("min", &JointLimits::min).Field("max", &JointLimits::max);
}

void HingeJoint::Describe(TypeBuilder<HingeJoint>& t) {
  t.Field("connectedBody", &HingeJoint::connectedBody_)
      .Field("anchor", &HingeJoint::anchor_)
      .Field("axis", &HingeJoint::axis_)
      .Field("useSpring", &HingeJoint::useSpring_)
      .Field("spring", &HingeJoint::spring_)
      .Field("useLimits", &HingeJoint::useLimits_)
      .Field("limits", &HingeJoint::limits_);
}

void HingeJoint::OnEnable() {
  // Both checks come before AddJoint, so a joint that throws here is never registered and its
  // handle stays invalid.
  if (!GetComponent<Rigidbody>())
    throw SceneError("HingeJoint needs a Rigidbody on " + gameObject().path());
  // The axis may have come from the scene fields, which do not pass through SetAxis and its check.
  if (axis_.normalized() == Vec3::zero()) throw SceneError("HingeJoint axis is zero");
  id_ = gameObject().engine().physics().bullet().AddJoint(*this);
}

void HingeJoint::OnDisable() {
  gameObject().engine().physics().bullet().RemoveJoint(id_);
  id_ = {};
}

void HingeJoint::Changed() {
  if (id_.valid()) gameObject().engine().physics().bullet().JointChanged(id_);
}

void HingeJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  Changed();
}

void HingeJoint::SetAnchor(Vec3 local) {
  anchor_ = local;
  Changed();
}

void HingeJoint::SetAxis(Vec3 local) {
  // Tested before the store, so a throw leaves the old axis and the built joint as they were.
  if (local.normalized() == Vec3::zero()) throw SceneError("HingeJoint axis is zero");
  axis_ = local;
  Changed();
}

void HingeJoint::SetUseLimits(bool on) {
  useLimits_ = on;
  // Limits do not affect the joint's frames, so the constraint is updated in place, not rebuilt.
  ApplyLimits();
}

void HingeJoint::SetLimits(const JointLimits& l) {
  limits_ = l;
  ApplyLimits();
}

// Index 5 is rotation about Z, the hinge axis. Negating the angles also swaps the ends: min -30
// and max 90 become Bullet's -90 to 30. A lower limit above the upper one, as in (1, -1), means no
// limit.
void ApplyHingeLimits(btGeneric6DofSpring2Constraint& c, bool use, const JointLimits& l) {
  // Bullet measures the angle with the opposite sign.
  if (use)
    c.setLimit(5, -l.max * mathf::kDeg2Rad, -l.min * mathf::kDeg2Rad);
  else
    c.setLimit(5, 1, -1);  // free
}

void HingeJoint::ApplyLimits() {
  if (!id_.valid()) return;
  // FindJoint only looks the record up; it does not force a pending build as BuiltJoint does, so
  // the constraint may still be null.
  JointRecord* r = gameObject().engine().physics().bullet().FindJoint(id_);
  if (r && r->joint.constraint) ApplyHingeLimits(*r->joint.constraint, useLimits_, limits_);
}

// The built constraint with its frames computed, or nullptr.
static btGeneric6DofSpring2Constraint* Calculated(const HingeJoint& j) {
  if (!j.physicsId().valid()) return nullptr;
  // Pending Bullet objects are built first, so a read straight after enabling or a change has a
  // joint to measure.
  JointRecord* r = j.gameObject().engine().physics().bullet().BuiltJoint(j.physicsId());
  btGeneric6DofSpring2Constraint* c = r ? r->joint.constraint.get() : nullptr;
  // getAngle and the calculated transforms return cached values; this refreshes them from the
  // bodies' current poses.
  if (c) c->calculateTransforms();
  return c;
}

float HingeJoint::angle() const {
  btGeneric6DofSpring2Constraint* c = Calculated(*this);
  // getAngle counts rotations alone, so its 2 is the same axis as setLimit's 5. A Bullet angle of
  // -pi/2 reads as 90.
  return c ? -c->getAngle(2) * mathf::kRad2Deg : 0;  // Bullet turns the other way
}

float HingeJoint::anchorGap() const {
  btGeneric6DofSpring2Constraint* c = Calculated(*this);
  if (!c) return 0;
  // Each calculated transform is one body's joint frame in world space, so the distance between
  // origins shows how far the anchors have drifted apart.
  return (c->getCalculatedTransformA().getOrigin() - c->getCalculatedTransformB().getOrigin())
      .length();
}

}  // namespace fw
