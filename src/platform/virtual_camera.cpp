// Virtual cameras and the brain that blends the main camera between them.
#include "platform/virtual_camera.h"

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/time.h"

namespace fw {

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
  t.Field("Follow", &VirtualCamera::Follow)
      .Field("LookAt", &VirtualCamera::LookAt)
      .Field("Priority", &VirtualCamera::Priority)
      .Field("followOffset", &VirtualCamera::followOffset);
}

Vec3 VirtualCamera::DesiredPosition() const {
  if (Transform* f = Follow.get()) return f->position() + followOffset;
  return transform().position();
}

Quat VirtualCamera::DesiredRotation(Vec3 from) const {
  if (Transform* l = LookAt.get()) {
    Vec3 dir = l->position() - from;
    if (dir.sqrMagnitude() > 0) return Quat::LookRotation(dir);
  }
  return transform().rotation();
}

void CameraBrain::Describe(TypeBuilder<CameraBrain>& t) {
  t.Field("blendTime", &CameraBrain::blendTime, Limits::AtLeast(0));
}

VirtualCamera* CameraBrain::PickLive() const {
  // Highest priority wins; the first created wins a tie.
  VirtualCamera* best = nullptr;
  // Every frame over every component: the type's name is a cheaper test than a
  // cast, and exact, as nothing derives from VirtualCamera.
  for (Component* c : gameObject().engine().liveComponents()) {
    if (c->TypeName() != VirtualCamera::kTypeName) continue;
    auto* v = static_cast<VirtualCamera*>(c);
    if (v->isActiveAndEnabled() && (!best || v->Priority > best->Priority)) best = v;
  }
  return best;
}

void CameraBrain::LateUpdate() {
  VirtualCamera* next = PickLive();
  if (!next) return;
  Vec3 pos = next->DesiredPosition();
  Quat rot = next->DesiredRotation(pos);
  next->transform().SetPosition(pos);
  next->transform().SetRotation(rot);
  if (live_.get() != next) {
    // The first camera is taken at once; later changes blend from where we are.
    blending_ = live_.get() != nullptr && blendTime > 0;
    blendFromPos_ = transform().position();
    blendFromRot_ = transform().rotation();
    blendElapsed_ = 0;
    live_ = next;
  }
  if (blending_) {
    blendElapsed_ += Time::deltaTime();
    float t = mathf::Clamp01(blendElapsed_ / blendTime);
    float eased = t * t * (3 - 2 * t);
    Vec3 p = Lerp(blendFromPos_, pos, eased);
    transform().SetPosition(p);
    // Face the blended direction between the two looks, so the view swings smoothly.
    Vec3 fwd = Lerp(blendFromRot_ * Vec3::forward(), rot * Vec3::forward(), eased);
    transform().SetRotation(Quat::LookRotation(fwd));
    if (t >= 1) blending_ = false;
    return;
  }
  transform().SetPosition(pos);
  transform().SetRotation(rot);
}

}  // namespace fw
