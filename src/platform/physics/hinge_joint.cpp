// HingeJoint: scene fields, setters, and the angle read from its constraint.
// Building, limits and the per-step spring live in the world (physics_world.cpp).
#include "platform/physics/hinge_joint.h"

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/fields.h"
#include "platform/physics/bullet_body.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace fw {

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

HingeJoint::HingeJoint() : constraint_(std::make_unique<JointConstraint>()) {}
HingeJoint::~HingeJoint() = default;

void HingeJoint::OnEnable() {
  if (!GetComponent<Rigidbody>())
    throw SceneError("HingeJoint needs a Rigidbody on " + gameObject().path());
  if (axis_.normalized() == Vec3::zero()) throw SceneError("HingeJoint axis is zero");
  gameObject().engine().physics().Add(*this);
}

void HingeJoint::OnDisable() { gameObject().engine().physics().Remove(*this); }

void HingeJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  if (registered_) gameObject().engine().physics().JointChanged(*this);
}

void HingeJoint::SetAnchor(Vec3 local) {
  anchor_ = local;
  if (registered_) gameObject().engine().physics().JointChanged(*this);
}

void HingeJoint::SetAxis(Vec3 local) {
  if (local.normalized() == Vec3::zero()) throw SceneError("HingeJoint axis is zero");
  axis_ = local;
  if (registered_) gameObject().engine().physics().JointChanged(*this);
}

void HingeJoint::SetUseLimits(bool on) {
  useLimits_ = on;
  ApplyLimits();
}

void HingeJoint::SetLimits(const JointLimits& l) {
  limits_ = l;
  ApplyLimits();
}

void HingeJoint::ApplyLimits() {
  btGeneric6DofSpring2Constraint* c = constraint_->constraint.get();
  if (!c) return;
  // Bullet measures the angle with the opposite sign.
  if (useLimits_)
    c->setLimit(5, -limits_.max * mathf::kDeg2Rad, -limits_.min * mathf::kDeg2Rad);
  else
    c->setLimit(5, 1, -1);  // free
}

float HingeJoint::angle() const {
  if (registered_ && !constraint_->constraint) gameObject().engine().physics().Sync();
  btGeneric6DofSpring2Constraint* c = constraint_->constraint.get();
  if (!c) return 0;
  c->calculateTransforms();
  return -c->getAngle(2) * mathf::kRad2Deg;  // Bullet turns the other way
}

float HingeJoint::anchorGap() const {
  if (registered_ && !constraint_->constraint) gameObject().engine().physics().Sync();
  btGeneric6DofSpring2Constraint* c = constraint_->constraint.get();
  if (!c) return 0;
  c->calculateTransforms();
  return (c->getCalculatedTransformA().getOrigin() - c->getCalculatedTransformB().getOrigin())
      .length();
}

}  // namespace fw
