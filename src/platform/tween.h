// Tweens: an image's fill amount animated from its value at the start to a
// target over a duration of game time, along an easing curve, then a completion
// callback. A tween is a routine of the component that starts it (nothing to
// register): it ends with that component, when the image is gone, or when
// stopped by its id. Main thread.
//
// Timing: the start call only records the start value and the game time of the
// current frame; each later frame, at the routine step, writes
// from + (to - from) x ease(elapsed / duration). The frame in which elapsed
// reaches the duration writes the target exactly and then calls `onComplete`
// there, so a tween it starts begins from zero in that frame (leftover time
// does not carry). Game time stands still at time scale 0, and so does a tween.
#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/routine.h"
#include "platform/ui/image.h"

namespace fw {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

// The curve at `t`, clamped to [0, 1]: 0 at 0 and 1 at 1.
float EaseValue(Ease ease, float t);

// Animates `image.fillAmount` to `to` over `duration` seconds (0 or less: the
// next frame writes the target).
RoutineId TweenFillAmount(Component& owner, Image& image, float to, float duration,
                          Ease ease = Ease::Linear, std::function<void()> onComplete = {});

}  // namespace fw
