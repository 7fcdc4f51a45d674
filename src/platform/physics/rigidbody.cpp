// Rigidbody: scene fields, and reads and writes that go straight to the Bullet
// body (built on demand when it is still pending).
#include "platform/physics/rigidbody.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/fields.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/physics_world.h"

namespace fw {

namespace {
// Moves a body's settings and velocities between the component, the physics world's record and the
// Bullet body. A velocity lives in one of three places: the Bullet body once built, the record
// while there is none, the component's own fields while disabled. The velocity accessors ask
// Record() first and then choose the place. Range-checked setters test a value before storing it,
// so a rejected one leaves the old value standing. OnEnable hands the velocities to the world and
// OnDisable takes them back.
void Check(bool ok, const char* what, float value) {
  if (!ok) throw SceneError(fmt::format("Rigidbody {} out of range: {}", what, value));
}
void CheckMass(float kg) { Check(std::isfinite(kg) && kg > 0, "mass", kg); }
void CheckRate(const char* what, float v) { Check(std::isfinite(v) && v >= 0, what, v); }
}  // namespace

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass_, Limits::Above(0))
      .Field("inertiaScale", &Rigidbody::inertiaScale_, Limits::Above(0))
      .Field("drag", &Rigidbody::drag_, Limits::AtLeast(0))
      .Field("angularDrag", &Rigidbody::angularDrag_, Limits::AtLeast(0))
      .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity_, Limits::AtLeast(0))
      .Field("constraints", &Rigidbody::constraints_);
}

// Scene data is checked by the field limits when read, code by the setters.
void Rigidbody::OnEnable() {
  id_ = gameObject().engine().physics().bullet().AddBody(*this, velocity_, angularVelocity_);
}

void Rigidbody::OnDisable() {
  gameObject().engine().physics().bullet().RemoveBody(id_, velocity_, angularVelocity_);
  // With an invalid id Record() gives nullptr, so later reads and writes use the component's own
  // velocity fields.
  id_ = {};
}

BodyRecord* Rigidbody::Record() const {
  return id_.valid() ? gameObject().engine().physics().bullet().BuiltBody(id_) : nullptr;
}

btRigidBody* Rigidbody::Built() const {
  BodyRecord* r = Record();
  return r && r->body ? r->body->rigid() : nullptr;
}

Vec3 Rigidbody::Frozen(Vec3 v) const {
  // A frozen axis gets factor 0. Constraints 6 (X and Y) turn (3, 4, 5) into (0, 0, 5).
  auto free = [&](RigidbodyConstraints bit) { return (constraints_ & bit) == bit ? 0.0f : 1.0f; };
  return Scale(
      v, {free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
          free(RigidbodyConstraints::FreezePositionZ)});
}

Vec3 Rigidbody::position() const {
  btRigidBody* b = Built();
  return b ? FromBt(b->getWorldTransform().getOrigin()) : transform().position();
}

void Rigidbody::SetPosition(Vec3 p) { transform().SetPosition(p); }

// The velocities while no Bullet body holds them: in the world's record while
// enabled, here while disabled.
Vec3 Rigidbody::velocity() const {
  BodyRecord* r = Record();
  if (!r) return velocity_;
  return r->body ? FromBt(r->body->rigid()->getLinearVelocity()) : r->velocity;
}

void Rigidbody::SetVelocity(Vec3 v) {
  BodyRecord* r = Record();
  // Bullet's setLinearVelocity ignores the linear factor, so the frozen axes are zeroed here.
  if (r && r->body)
    r->body->rigid()->setLinearVelocity(ToBt(Frozen(v)));
  else
    (r ? r->velocity : velocity_) = Frozen(v);
}

Vec3 Rigidbody::angularVelocity() const {
  BodyRecord* r = Record();
  if (!r) return angularVelocity_;
  return r->body ? FromBt(r->body->rigid()->getAngularVelocity()) : r->angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  BodyRecord* r = Record();
  // The constraints cover position only, so no axis is cut.
  if (r && r->body)
    r->body->rigid()->setAngularVelocity(ToBt(w));
  else
    (r ? r->angularVelocity : angularVelocity_) = w;
}

void Rigidbody::SetMass(float kg) {
  CheckMass(kg);
  mass_ = kg;
  // Mass and inertia scale go in together, because the inertia depends on both.
  if (btRigidBody* b = Built()) ApplyMass(*b, kg, inertiaScale_);
}

void Rigidbody::SetInertiaScale(float scale) {
  Check(std::isfinite(scale) && scale > 0, "inertiaScale", scale);
  inertiaScale_ = scale;
  if (btRigidBody* b = Built()) ApplyMass(*b, mass_, scale);
}

void Rigidbody::SetDrag(float perSecond) {
  CheckRate("drag", perSecond);
  drag_ = perSecond;
}

void Rigidbody::SetAngularDrag(float perSecond) {
  CheckRate("angularDrag", perSecond);
  angularDrag_ = perSecond;
}

void Rigidbody::SetMaxAngularVelocity(float radPerSecond) {
  CheckRate("maxAngularVelocity", radPerSecond);
  maxAngularVelocity_ = radPerSecond;
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  // Drops bits outside the position mask: 18 (16 + 2) becomes 2.
  constraints_ = c & RigidbodyConstraints::FreezePosition;
  // The factor blocks forces, impulses and the solver; velocity already there
  // must be cut by hand.
  BodyRecord* r = Record();
  if (r && r->body) {
    btRigidBody* b = r->body->rigid();
    // Freezing Y alone gives the factor (1, 0, 1).
    b->setLinearFactor(ToBt(Frozen(Vec3::one())));
    b->setLinearVelocity(ToBt(Frozen(FromBt(b->getLinearVelocity()))));
  } else {
    Vec3& v = r ? r->velocity : velocity_;
    v = Frozen(v);
  }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  btRigidBody* b = Built();
  // A disabled body has nothing to push; the force is dropped, not kept for later.
  if (!b) return;
  // On a 2 kg body, 10 as a Force over a 0.02 s step adds 0.1 m/s; as an Impulse it adds 5 m/s at
  // once.
  if (mode == ForceMode::Force)
    b->applyCentralForce(ToBt(force));
  else
    b->applyCentralImpulse(ToBt(force));
}

}  // namespace fw
