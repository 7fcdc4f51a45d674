// Rigidbody: scene fields, and reads and writes that go straight to the Bullet
// body (built on demand when it is still pending).
#include "platform/physics/rigidbody.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/fields.h"
#include "platform/physics/bullet_body.h"
#include "platform/physics/physics_world.h"

namespace fw {

namespace {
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

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

// Scene data is checked by the field limits when read, code by the setters.
void Rigidbody::OnEnable() { gameObject().engine().physics().Add(*this); }

void Rigidbody::OnDisable() { gameObject().engine().physics().Remove(*this); }

btRigidBody* Rigidbody::Built() const {
  if (registered_ && !body_) gameObject().engine().physics().Sync();
  return body_ ? body_->rigid() : nullptr;
}

Vec3 Rigidbody::Frozen(Vec3 v) const {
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

Vec3 Rigidbody::velocity() const {
  btRigidBody* b = Built();
  return b ? FromBt(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (btRigidBody* b = Built())
    b->setLinearVelocity(ToBt(Frozen(v)));
  else
    velocity_ = Frozen(v);
}

Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* b = Built();
  return b ? FromBt(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (btRigidBody* b = Built())
    b->setAngularVelocity(ToBt(w));
  else
    angularVelocity_ = w;
}

void Rigidbody::SetMass(float kg) {
  CheckMass(kg);
  mass_ = kg;
  if (btRigidBody* b = Built()) ApplyMass(*b, kg, inertiaScale_);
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
  constraints_ = c & RigidbodyConstraints::FreezePosition;
  // The factor blocks forces, impulses and the solver; velocity already there
  // must be cut by hand.
  if (btRigidBody* b = Built()) {
    b->setLinearFactor(ToBt(Frozen(Vec3::one())));
    b->setLinearVelocity(ToBt(Frozen(FromBt(b->getLinearVelocity()))));
  } else {
    velocity_ = Frozen(velocity_);
  }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  btRigidBody* b = Built();
  if (!b) return;
  if (mode == ForceMode::Force)
    b->applyCentralForce(ToBt(force));
  else
    b->applyCentralImpulse(ToBt(force));
}

}  // namespace fw
