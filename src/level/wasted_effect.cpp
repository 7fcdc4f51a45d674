// The crash colour fade: its single instance and the fade routine.
#include "level/wasted_effect.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/time.h"

namespace Yarrow {

namespace {

fw::Color32 White(float alpha) {
  // Halves go to the even neighbour (the default rounding mode).
  return {255, 255, 255, static_cast<uint8_t>(std::nearbyint(255 * fw::mathf::Clamp01(alpha)))};
}

}  // namespace

void WastedEffect::Describe(fw::TypeBuilder<WastedEffect>& t) {
  t.Field("postFxSettings", &WastedEffect::postFxSettings);
}

void WastedEffect::Awake() {
  if (*instance_) {
    fw::DestroyImmediate(gameObject());
    return;
  }
  *instance_ = this;
}

void WastedEffect::Start() { Settings().colorize = White(0); }

void WastedEffect::StartWastedEffect() { StartCoroutine(Fade()); }

fw::PostProcessSettings& WastedEffect::Settings() const {
  if (!postFxSettings) throw fw::SceneError("WastedEffect.postFxSettings is not set");
  return *postFxSettings;
}

fw::Routine WastedEffect::Fade() {
  float elapsed = 0;
  while (elapsed < lerpDuration) {
    Settings().colorize = White(elapsed / lerpDuration);
    elapsed += fw::Time::deltaTime();
    co_await fw::NextFrame{};
  }
}

}  // namespace Yarrow
