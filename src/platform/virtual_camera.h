// Virtual cameras: each names a follow target, a look-at target and a priority;
// the camera brain on the main camera makes the highest-priority active one
// live and blends the real camera's pose to it. Main thread.
#pragma once

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace fw {

class VirtualCamera final : public Component {
  FW_COMPONENT(VirtualCamera)
 public:
  static void Describe(TypeBuilder<VirtualCamera>& t);

  Handle<Transform> Follow;
  Handle<Transform> LookAt;
  int Priority = 10;
  // World-space offset from the follow target to the camera.
  Vec3 followOffset{0, 1.5f, -8};

  // The pose this camera asks for now: at follow + offset (else where it stands),
  // facing the look-at target (else its own rotation).
  Vec3 DesiredPosition() const;
  Quat DesiredRotation(Vec3 from) const;
};

class CameraBrain : public Component {
  FW_COMPONENT(CameraBrain)
 public:
  static void Describe(TypeBuilder<CameraBrain>& t);

  float blendTime = 2.0f;  // game seconds, eased in and out

  void LateUpdate() override;
  VirtualCamera* live() const { return live_.get(); }

 private:
  VirtualCamera* PickLive() const;

  Handle<VirtualCamera> live_;
  Vec3 blendFromPos_;
  Quat blendFromRot_;
  float blendElapsed_ = 0;
  bool blending_ = false;
};

}  // namespace fw
