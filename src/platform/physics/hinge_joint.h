// A hinge between the Rigidbody on this object (the child) and `connectedBody`
// (the parent; none: the world), about `axis` through `anchor`, both in this
// object's local frame. Angles are degrees; 0 is the pose the joint was first
// built in, and a positive angle turns the child about the axis by the
// right-hand rule. The spring pulls toward its target with
// torque = spring * (target - angle) - damper * (relative angular rate), in
// N·m/rad and N·m·s/rad; before each step the stiffness is capped for
// stability at 0.25 * m_eff / dt² (m_eff: the two bodies' reduced inertia
// about the axis, dt: the step the world is stepped by), while spring() reads
// back the value written. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_id.h"

namespace fw {

template <class T>
class TypeBuilder;
template <class S>
class StructBuilder;
class Rigidbody;

struct JointSpring {
  float spring = 0;          // stiffness, N·m/rad
  float damper = 0;          // N·m·s/rad
  float targetPosition = 0;  // degrees
  static void Describe(StructBuilder<JointSpring>& s);
};

struct JointLimits {
  float min = 0;  // degrees
  float max = 0;
  static void Describe(StructBuilder<JointLimits>& s);
};

class HingeJoint : public Component {
  FW_COMPONENT(HingeJoint)
 public:
  // Scene fields: connectedBody, anchor, axis, useSpring, spring, useLimits, limits.
  static void Describe(TypeBuilder<HingeJoint>& t);

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void SetConnectedBody(Rigidbody* body);
  Vec3 anchor() const { return anchor_; }
  void SetAnchor(Vec3 local);
  Vec3 axis() const { return axis_; }
  void SetAxis(Vec3 local);

  bool useSpring() const { return useSpring_; }
  void SetUseSpring(bool on) { useSpring_ = on; }
  JointSpring spring() const { return spring_; }
  void SetSpring(const JointSpring& s) { spring_ = s; }
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  JointLimits limits() const { return limits_; }
  void SetLimits(const JointLimits& l);

  // The current angle in degrees (0 while the joint is not built).
  float angle() const;
  // How far apart the joint's anchor points on its two bodies are, in metres:
  // 0 for a joint the solver holds together (0 while it is not built).
  float anchorGap() const;

  // Its record in the physics world while enabled; invalid otherwise.
  PhysicsId physicsId() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Changed();      // anchor, axis or connected body changed: build it again
  void ApplyLimits();  // to the built constraint, if there is one

  Handle<Rigidbody> connectedBody_;
  Vec3 anchor_;
  Vec3 axis_{1, 0, 0};
  bool useSpring_ = false;
  JointSpring spring_;
  bool useLimits_ = false;
  JointLimits limits_;

  PhysicsId id_;
};

}  // namespace fw
