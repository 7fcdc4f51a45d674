// A shake of the view, on the main camera's object: the renderer draws from the
// camera's position moved by offset(), along the camera's right and up. Only the
// picture moves: rays, screen conversions and the camera's transform stay put.
// The jitter comes from the effects' own stream; it fades out linearly on real
// time, so it reads the same in slow motion. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace fw {

class CameraShake : public Component {
  FW_COMPONENT(CameraShake)
 public:
  static void Describe(TypeBuilder<CameraShake>& t);

  // A stronger shake replaces a weaker one; a weaker one during a stronger is ignored.
  void Shake(float amplitude, float seconds);
  // On the main camera's CameraShake, when there is one.
  static void ShakeMain(float amplitude, float seconds);

  // The view's offset this frame, in the camera's own right/up units (metres).
  Vec2 offset() const { return offset_; }
  float amplitude() const { return amplitude_; }

  void Update() override;

 private:
  float amplitude_ = 0;  // at the start of the current shake
  float seconds_ = 0;
  float left_ = 0;  // real seconds still to shake
  Vec2 offset_;
};

}  // namespace fw
