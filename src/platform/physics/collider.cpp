// Colliders: scene fields and the Bullet shape each kind makes.
#include "platform/physics/collider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/fields.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/physics_world.h"

namespace fw {

namespace {
// Keeps each collider's record in the physics world in step with its fields, and turns those
// fields into Bullet shapes. Enabling registers the collider and stores the handle that later
// calls need. Setters write the field first, then pass that handle on through Changed. The
// MakeShape overrides only read fields and the scale they are given, so the shape they return
// holds no link back to the collider.
void CheckDirection(int axis) {
  if (axis < 0 || axis > 2)
    throw SceneError(fmt::format("CapsuleCollider direction must be 0, 1 or 2 (got {})", axis));
}
}  // namespace

void Collider::Describe(TypeBuilder<Collider>& t) {
  t.Field("center", &Collider::center_).Field("isTrigger", &Collider::isTrigger_);
}

void Collider::OnEnable() { id_ = gameObject().engine().physics().bullet().AddCollider(*this); }

void Collider::OnDisable() {
  gameObject().engine().physics().bullet().RemoveCollider(id_);
  // An invalid handle is what makes Changed and attachedRigidbody leave the world alone while the
  // collider is disabled.
  id_ = {};
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!id_.valid()) return nullptr;
  ColliderRecord* r = gameObject().engine().physics().bullet().FindCollider(id_);
  return r ? r->attached : nullptr;
}

void Collider::Changed() {
  // Without a record there is nothing to rebuild, so a setter called while disabled just stores
  // its value.
  if (id_.valid()) gameObject().engine().physics().bullet().ColliderChanged(id_);
}

void Collider::SetCenter(Vec3 c) {
  center_ = c;
  Changed();
}

void Collider::SetIsTrigger(bool trigger) {
  isTrigger_ = trigger;
  Changed();
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  t.Inherit<Collider>().Field("size", &BoxCollider::size_, Limits::AtLeast(0));
}

void BoxCollider::SetSize(Vec3 s) {
  size_ = s;
  Changed();
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(Vec3 scale) const {
  // btBoxShape takes half extents: size 2 at scale 3 gives 3. Signs are dropped below, so a
  // mirrored scale makes the same box.
  Vec3 half = Scale(size_, scale) * 0.5f;
  return std::make_unique<btBoxShape>(
      btVector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
  t.Inherit<Collider>().Field("radius", &SphereCollider::radius_, Limits::AtLeast(0));
}

void SphereCollider::SetRadius(float r) {
  radius_ = r;
  Changed();
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(Vec3 scale) const {
  // A sphere cannot stretch per axis, so the largest scale wins: radius 0.5 at scale (1, 2, 3)
  // gives 1.5.
  return std::make_unique<btSphereShape>(std::fabs(radius_) *
                                         std::max({scale.x, scale.y, scale.z}));
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
  t.Inherit<Collider>()
      .Field("radius", &CapsuleCollider::radius_, Limits::AtLeast(0))
      .Field("height", &CapsuleCollider::height_, Limits::AtLeast(0))
      .Field("direction", &CapsuleCollider::direction_, Limits::Between(0, 2));
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  Changed();
}

void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  Changed();
}

void CapsuleCollider::SetDirection(int axis) {
  // Checked before the store, so a throw keeps the old axis and MakeShape can index its three
  // scales by direction_.
  CheckDirection(axis);
  direction_ = axis;
  Changed();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(Vec3 scale) const {
  float s[3] = {scale.x, scale.y, scale.z};
  float along = s[direction_];
  // The two axes other than direction_, wrapping round: direction 1 compares Z and X.
  float across = std::max(s[(direction_ + 1) % 3], s[(direction_ + 2) % 3]);
  // At scale 1, radius 0.5 and height 2 leave 1 between the cap centres; a height below the
  // diameter is clamped to 0, a sphere.
  float r = std::fabs(radius_) * across;
  // Bullet's height is the distance between the two cap centres.
  float between = std::max(0.0f, std::fabs(height_) * along - 2 * r);
  switch (direction_) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(r, between);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(r, between);
    // Direction 1: Bullet's plain capsule stands along Y.
    default:
      return std::make_unique<btCapsuleShape>(r, between);
  }
}

}  // namespace fw
