// Transform hierarchy and world-space conversions.
#include "platform/transform.h"

#include <algorithm>

#include "platform/engine_internal.h"
#include "platform/errors.h"
#include "platform/game_object.h"

namespace fw {

namespace {
// Keeps each transform's pose relative to its parent and works out world values on demand by
// walking up the parent chain, so nothing is cached. World setters turn their input into parent
// space, store it, then call NotifyMoved, which tells the listeners of the whole subtree. Poses
// written by physics take the same conversion but skip that notice. SetParent keeps the parent
// pointer and the parent's child list in step. A scale of 0 has no inverse and gives 0 here, so
// conversions to local space stay finite on a flattened axis.
float SafeInverse(float v) { return v == 0 ? 0 : 1 / v; }
}  // namespace

Vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
  return parent_ ? Scale(parent_->lossyScale(), localScale_) : localScale_;
}

// Scale first, then rotation, then translation; ToLocal undoes them in the reverse order.
Vec3 Transform::TransformPoint(Vec3 local) const {
  return position() + rotation() * Scale(lossyScale(), local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const { return inverseFrame().ToLocal(world); }

Transform::InverseFrame Transform::inverseFrame() const {
  Vec3 s = lossyScale();
  return {position(), rotation().inverse(), {SafeInverse(s.x), SafeInverse(s.y), SafeInverse(s.z)}};
}

// With an unrotated parent at x = 10 and scale 2, a world x of 14 is stored as (14 - 10) / 2 = 2.
void Transform::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  NotifyMoved();
}

void Transform::SetRotation(Quat q) {
  // Normalizing keeps rounding errors from building up in the stored rotation over repeated
  // writes.
  localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
  NotifyMoved();
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  NotifyMoved();
}

void Transform::SetLocalRotation(Quat q) {
  localRotation_ = q.normalized();
  NotifyMoved();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  NotifyMoved();
}

// Does not call NotifyMoved, since that would report the simulated pose as a teleport.
void Transform::SetWorldPoseFromPhysics(Vec3 p, Quat q, const InverseFrame* parentFrame) {
  if (!parentFrame) {
    localPosition_ = p;
    localRotation_ = q;
    return;
  }
  // The same steps as SetPosition and SetRotation, so the same bits.
  localPosition_ = parentFrame->ToLocal(p);
  localRotation_ = (parentFrame->inverseRotation * q).normalized();
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
  Vec3 dir = worldTarget - position();
  // A target at the transform's own position gives no direction, so the rotation stays as it is.
  if (dir.sqrMagnitude() == 0) return;
  SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::NotifyMoved() {
  if (TransformListener* l = owner_.transformListener()) l->OnTransformMoved();
  // Descendants keep their local values, but their world poses changed with this one.
  for (Transform* c : children_) c->NotifyMoved();
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount())
    throw SceneError("child index " + std::to_string(index) + " out of range on " + owner_.path());
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// "Arm/Hand" takes the first child named "Arm", then its first child named "Hand". An empty path
// finds nothing.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->owner_.name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return t == this ? nullptr : const_cast<Transform*>(t);
}

// A transform counts as a child of itself, so SetParent also refuses to parent an object to
// itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this))
    throw SceneError("cannot parent " + owner_.path() + " under its own descendant");
  // Read before the links change, because both walk the old parent chain.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  bool wasRoot = parent_ == nullptr;
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // Only position and rotation are kept in world space; the local scale stays, so the world scale
  // can change.
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent_ ? (parent_->rotation().inverse() * worldRot).normalized() : worldRot;
  }
  EngineParts::OnReparented(owner_, wasRoot);
  NotifyMoved();
}

}  // namespace fw
