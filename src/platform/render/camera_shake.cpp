// Camera shake: a random offset each frame under a linearly falling envelope.
#include "platform/render/camera_shake.h"

#include "platform/camera.h"
#include "platform/render/effects_random.h"
#include "platform/time.h"

namespace fw {

// Shake arms an amplitude and a countdown; Update runs the countdown down and scales two random
// draws by what is left of it.
void CameraShake::Describe(TypeBuilder<CameraShake>&) {}

void CameraShake::Shake(float amplitude, float seconds) {
  if (seconds <= 0 || amplitude <= 0) return;
  // Compares with the strength left now: 1.0 over 2 s with 0.5 s to go counts as 0.25, so a new
  // 0.3 takes over.
  float now = seconds_ > 0 ? amplitude_ * left_ / seconds_ : 0;
  if (amplitude < now) return;
  amplitude_ = amplitude;
  seconds_ = left_ = seconds;
}

void CameraShake::ShakeMain(float amplitude, float seconds) {
  if (Camera* cam = Camera::main())
    if (auto* shake = cam->GetComponent<CameraShake>()) shake->Shake(amplitude, seconds);
}

void CameraShake::Update() {
  left_ -= Time::unscaledDeltaTime();
  if (left_ <= 0) {
    left_ = seconds_ = amplitude_ = 0;
    offset_ = {};
    return;
  }
  float a = amplitude_ * left_ / seconds_;
  Random& random = EffectsRandom();
  float x = random.Range(-1.0f, 1.0f);
  float y = random.Range(-1.0f, 1.0f);
  offset_ = {a * x, a * y};
}

}  // namespace fw
