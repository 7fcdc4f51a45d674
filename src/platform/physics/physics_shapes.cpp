// Shapes and joints: the Bullet objects built from the records of colliders,
// bodies and hinges, and the spring each hinge gets before a step.
#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"

namespace fw {

namespace {

// Collision groups. Dynamic bodies meet everything; static colliders meet
// dynamic bodies and moving triggers; a static trigger meets dynamic bodies
// only; triggers never meet triggers. Rays (group 1, every mask) see all.
constexpr int kDynamicGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kStaticTriggerGroup = 4;
constexpr int kMovingTriggerGroup = 8;
constexpr int kStaticMask = kDynamicGroup | kMovingTriggerGroup;
constexpr int kStaticTriggerMask = kDynamicGroup;
constexpr int kMovingTriggerMask = kDynamicGroup | kStaticGroup;

constexpr float kTwoPi = 6.28318530718f;
// The spring cap k <= 0.25 * m_eff / dt², dt the step the world is stepped
// by. Measured on the figure with the level lab at 4 substeps: a cap on the
// substep instead (16 times stiffer) holds a landing pose a little more often but
// tears the joints apart in flight (gaps of 12 cm at a quarter of it, 60 cm at
// all of it) and costs clean landings.
constexpr float kSpringCapShare = 0.25f;
// A nonzero target at most this far from zero needs no unwrapping while the
// hinge angle is within a quarter turn: they are then less than half a turn
// apart, the rounding gives zero and the target stays as it is, bit for bit.
// The angle's arc functions are most of a spring's cost. The angle is the Z
// of the frames' relative XYZ Euler angles, atan2 of minus element [1][0]
// over element [0][0], so it is within a quarter turn when [0][0], the dot
// of the frames' X axes, is positive; the margin covers the rounding.
constexpr float kNoUnwrap = 1.5f;
constexpr float kQuarterTurnMargin = 0.01f;

// Hinge frame at `pivot` whose Z axis is `axis` (unit).
btTransform HingeFrame(const btVector3& pivot, const btVector3& axis) {
  btVector3 x, y;
  btPlaneSpace1(axis, x, y);  // y = axis × x: (x, y, axis) is right-handed
  btMatrix3x3 basis(x.x(), y.x(), axis.x(), x.y(), y.y(), axis.y(), x.z(), y.z(), axis.z());
  return btTransform(basis, pivot);
}

// One body's resistance to turning about `axis` through `pivot`: mass times the
// pivot-to-centre distance squared, plus its own inertia about the axis.
btScalar TurningInertia(const btRigidBody& body, const btVector3& pivot, const btVector3& axis) {
  if (body.getInvMass() == 0) return SIMD_INFINITY;
  btScalar r2 = (body.getCenterOfMassPosition() - pivot).length2();
  btScalar inv = (body.getInvInertiaTensorWorld() * axis).length();
  return r2 / body.getInvMass() + (inv > 0 ? 1 / inv : SIMD_INFINITY);
}

}  // namespace

btTransform PoseUnder(const Transform& t, Vec3 p, const Transform& ancestor) {
  // Built from local values only, so moving the ancestor (or anything above
  // it) gives the same bits.
  Quat r;
  for (const Transform* x = &t; x != &ancestor; x = x->parent()) {
    p = x->localPosition() + x->localRotation() * Scale(x->localScale(), p);
    r = x->localRotation() * r;
  }
  return ToBt(Scale(ancestor.lossyScale(), p), r);
}

// ---------------------------------------------------------------- colliders

void BulletWorld::Place(PhysicsId id) {
  ColliderRecord& c = colliderRecords_[id];
  PhysicsId body = AttachmentOf(*c.owner);
  c.attached = body.valid() ? bodyRecords_[body].owner : nullptr;
  c.placed = true;
  if (body.valid() && !c.owner->isTrigger()) {
    bodyRecords_[body].shapeDirty = true;
    return;
  }
  c.ownBody = MakeColliderBody(id, c);
}

void BulletWorld::Unplace(PhysicsId id) {
  ColliderRecord& c = colliderRecords_[id];
  if (!c.placed) return;
  if (c.ownBody) {
    RemoveObject(*c.ownBody);
    c.ownBody.reset();
  } else if (PhysicsId body = BodyOf(c.attached); body.valid()) {
    bodyRecords_[body].shapeDirty = true;
  }
  c.placed = false;
  c.attached = nullptr;
  c.childIndex = -1;
  dirty_ = true;
}

std::unique_ptr<PhysicsBody> BulletWorld::MakeColliderBody(PhysicsId id, ColliderRecord& c) {
  const Collider& owner = *c.owner;
  auto body = std::make_unique<PhysicsBody>();
  body->kind = owner.isTrigger() ? PhysicsBody::Kind::Trigger : PhysicsBody::Kind::Static;
  c.builtScale = AbsScale(owner.transform());
  body->shape = owner.MakeShape(c.builtScale);
  body->colliders.push_back(id);
  body->object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *body->object;
  o.setCollisionShape(body->shape.get());
  o.setWorldTransform(ColliderWorldPose(owner));
  o.setFriction(settings_.friction);
  o.setUserPointer(body.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (owner.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  if (!owner.isTrigger()) {
    world_->addCollisionObject(&o, kStaticGroup, kStaticMask);
  } else if (c.attached) {
    const BodyRecord& follows = bodyRecords_[BodyOf(c.attached)];
    if (follows.body) o.setIgnoreCollisionCheck(follows.body->object.get(), true);
    world_->addCollisionObject(&o, kMovingTriggerGroup, kMovingTriggerMask);
  } else {
    world_->addCollisionObject(&o, kStaticTriggerGroup, kStaticTriggerMask);
  }
  return body;
}

void BulletWorld::RemoveObject(PhysicsBody& body) {
  if (body.kind == PhysicsBody::Kind::Dynamic)
    world_->removeRigidBody(body.rigid());
  else
    world_->removeCollisionObject(body.object.get());
}

// ---------------------------------------------------------------- bodies

void BulletWorld::BuildShape(BodyRecord& rb) {
  rb.shapeDirty = false;
  std::vector<PhysicsId> parts;
  for (PhysicsId id : colliders_) {
    const ColliderRecord& c = colliderRecords_[id];
    if (c.placed && c.attached == rb.owner && !c.owner->isTrigger()) parts.push_back(id);
  }

  auto next = std::make_unique<PhysicsBody>();
  next->kind = PhysicsBody::Kind::Dynamic;
  next->colliders = parts;
  const Transform& frame = rb.owner->transform();
  auto direct = [&] {
    const Collider& only = *colliderRecords_[parts[0]].owner;
    return parts.size() == 1 && &only.transform() == &frame && only.center() == Vec3::zero();
  };
  if (parts.empty()) {
    next->shape = std::make_unique<btEmptyShape>();
  } else if (direct()) {
    ColliderRecord& c = colliderRecords_[parts[0]];
    c.builtScale = AbsScale(c.owner->transform());
    next->shape = c.owner->MakeShape(c.builtScale);
    c.childIndex = -1;
  } else {
    auto compound = std::make_unique<btCompoundShape>();
    for (size_t i = 0; i < parts.size(); ++i) {
      ColliderRecord& c = colliderRecords_[parts[i]];
      const Collider& owner = *c.owner;
      c.builtScale = AbsScale(owner.transform());
      next->parts.push_back(owner.MakeShape(c.builtScale));
      compound->addChildShape(PoseUnder(owner.transform(), owner.center(), frame),
                              next->parts.back().get());
      c.childIndex = static_cast<int>(i);
    }
    next->shape = std::move(compound);
  }

  if (!rb.body) {
    rb.body = std::move(next);
    CreateRigidBody(rb);
    return;
  }
  // Swap the shape on the living body: its joints and velocities stay.
  PhysicsBody& body = *rb.body;
  btRigidBody* b = body.rigid();
  world_->removeRigidBody(b);
  b->setCollisionShape(next->shape.get());
  body.shape = std::move(next->shape);
  body.parts = std::move(next->parts);
  body.colliders = std::move(next->colliders);
  ApplyMass(*b, rb.owner->mass(), rb.owner->inertiaScale());
  world_->addRigidBody(b, kDynamicGroup, -1);
  IgnoreOwnTriggers(*rb.owner, *b);
}

void BulletWorld::CreateRigidBody(BodyRecord& rb) {
  const Rigidbody& owner = *rb.owner;
  PhysicsBody& body = *rb.body;
  btRigidBody::btRigidBodyConstructionInfo info(owner.mass(), nullptr, body.shape.get());
  info.m_friction = settings_.friction;
  auto rigid = std::make_unique<btRigidBody>(info);
  btRigidBody& b = *rigid;
  b.setWorldTransform(WorldPose(owner.transform()));
  b.setInterpolationWorldTransform(b.getWorldTransform());
  b.setActivationState(DISABLE_DEACTIVATION);
  b.setUserPointer(&body);
  body.object = std::move(rigid);
  ApplyMass(b, owner.mass(), owner.inertiaScale());
  b.setLinearFactor(ToBt(owner.Frozen(Vec3::one())));
  b.setLinearVelocity(ToBt(owner.Frozen(rb.velocity)));
  b.setAngularVelocity(ToBt(rb.angularVelocity));
  world_->addRigidBody(&b, kDynamicGroup, -1);
  IgnoreOwnTriggers(owner, b);
}

// A trigger that follows a body never reports the body itself.
void BulletWorld::IgnoreOwnTriggers(const Rigidbody& rb, btCollisionObject& body) {
  for (PhysicsId id : colliders_) {
    const ColliderRecord& c = colliderRecords_[id];
    if (c.ownBody && c.attached == &rb) c.ownBody->object->setIgnoreCollisionCheck(&body, true);
  }
}

// ---------------------------------------------------------------- joints

void BulletWorld::BuildJoint(JointRecord& j) {
  const HingeJoint& owner = *j.owner;
  PhysicsId ownId = BodyOf(owner.GetComponent<Rigidbody>());
  PhysicsId otherId = BodyOf(owner.connectedBody());
  BodyRecord* own = ownId.valid() ? &bodyRecords_[ownId] : nullptr;
  BodyRecord* other = otherId.valid() ? &bodyRecords_[otherId] : nullptr;
  // Waits for its bodies (a connected body that is not registered waits too).
  if (!own || !own->body || (owner.connectedBody() && (!other || !other->body))) return;
  JointConstraint& jc = j.joint;
  btRigidBody* b = own->body->rigid();
  btRigidBody* a = other ? other->body->rigid() : nullptr;
  if (!jc.framed || jc.framedToWorld != (a == nullptr)) {
    const Transform& t = owner.transform();
    btTransform frame = HingeFrame(ToBt(t.TransformPoint(owner.anchor())),
                                   ToBt(t.TransformDirection(owner.axis()).normalized()));
    jc.frameInB = b->getWorldTransform().inverse() * frame;
    jc.frameInA = a ? a->getWorldTransform().inverse() * frame : frame;
    jc.framed = true;
    jc.framedToWorld = a == nullptr;
  }
  jc.bodyA = a;
  jc.bodyB = b;
  jc.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(
      a ? *a : btTypedConstraint::getFixedBody(), *b, jc.frameInA, jc.frameInB);
  btGeneric6DofSpring2Constraint& c = *jc.constraint;
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  c.setLimit(3, 0, 0);
  c.setLimit(4, 0, 0);
  ApplyHingeLimits(c, owner.useLimits(), owner.limits());
  world_->addConstraint(&c, true);  // joined bodies do not collide
}

void BulletWorld::DestroyJoint(JointRecord& j) {
  JointConstraint& jc = j.joint;
  if (!jc.constraint) return;
  world_->removeConstraint(jc.constraint.get());
  jc.constraint.reset();
  jc.bodyA = jc.bodyB = nullptr;
  dirty_ = true;  // rebuilt when its bodies are back
}

void BulletWorld::ApplySpring(JointRecord& j, float dt) {
  const HingeJoint& owner = *j.owner;
  btGeneric6DofSpring2Constraint& c = *j.joint.constraint;
  c.enableSpring(5, owner.useSpring());
  if (!owner.useSpring()) return;
  const JointSpring& spring = owner.spring();
  // The hinge frames and angle as the constraint computes them, without the
  // rest of its per-step set-up (Bullet does that again inside the step). Of
  // the frames, only the pivots and the axis are needed whole (each the same
  // bits as the whole frame's).
  const btTransform& poseA = c.getRigidBodyA().getCenterOfMassTransform();
  const btTransform& poseB = c.getRigidBodyB().getCenterOfMassTransform();
  const btTransform& frameA = c.getFrameOffsetA();
  const btTransform& frameB = c.getFrameOffsetB();
  btVector3 axis = poseB.getBasis() * frameB.getBasis().getColumn(2);
  btScalar ta = TurningInertia(c.getRigidBodyA(), poseA(frameA.getOrigin()), axis);
  btScalar tb = TurningInertia(c.getRigidBodyB(), poseB(frameB.getOrigin()), axis);
  btScalar effective = ta == SIMD_INFINITY ? tb : (tb == SIMD_INFINITY ? ta : ta * tb / (ta + tb));
  btScalar cap = kSpringCapShare * effective / (dt * dt);
  btScalar k = std::clamp<btScalar>(spring.spring, 0, cap);
  // The target in Bullet's sign, unwrapped to within half a turn of the angle.
  btScalar target = -spring.targetPosition * mathf::kDeg2Rad;
  auto xAxesDot = [&] {
    return (poseA.getBasis() * frameA.getBasis().getColumn(0))
        .dot(poseB.getBasis() * frameB.getBasis().getColumn(0));
  };
  if (target == 0 || !(std::fabs(target) <= kNoUnwrap) || !(xAxesDot() > kQuarterTurnMargin)) {
    btVector3 euler;
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(
        (poseA * frameA).getBasis().inverse() * (poseB * frameB).getBasis(), euler);
    target += kTwoPi * std::round((euler[2] - target) / kTwoPi);
  }
  c.setStiffness(5, k, false);
  c.setDamping(5, std::max(0.0f, spring.damper), true);
  c.setEquilibriumPoint(5, target);
}

}  // namespace fw
