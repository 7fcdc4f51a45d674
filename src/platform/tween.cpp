// Fill-amount tweens as routines of their owner, stepped once a frame in game time.
#include "platform/tween.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/handle.h"

namespace fw {

namespace {

// Runs each tween as a coroutine that records the start value and time, then wakes once a frame to
// write the eased value, and finally writes the exact target and calls back.
Routine FillRoutine(Handle<Image> image, float to, double duration, Ease ease,
                    std::function<void()> onComplete) {
  Engine& engine = Engine::Current();
  const float from = image->fillAmount;
  const double start = engine.time();
  for (;;) {
    co_await NextFrame{};
    // The image can be destroyed while the routine is suspended, so the handle is tested after
    // each wake before it is used.
    if (!image) co_return;  // the image went before the tween ended
    double elapsed = engine.time() - start;
    // Leaving here for a duration of 0 or less also keeps the division below from dividing by
    // zero.
    if (elapsed >= duration) break;
    float t = static_cast<float>(elapsed / duration);
    image->fillAmount = from + (to - from) * EaseValue(ease, t);
  }
  image->fillAmount = to;
  if (onComplete) onComplete();
}

}  // namespace

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      // Both halves give 0.5 at t = 0.5, so the curve has no jump.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
  return t;
}

RoutineId TweenFillAmount(Component& owner, Image& image, float to, float duration, Ease ease,
                          std::function<void()> onComplete) {
  return owner.StartCoroutine(FillRoutine(&image, to, duration, ease, std::move(onComplete)));
}

}  // namespace fw
