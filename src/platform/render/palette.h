// The colours the renderer itself uses (docs/visual-style.md lists the whole
// palette that scene data uses): the default sky, the lights, and how much
// darker a raised control's shadow is.
#pragma once

#include "platform/math.h"

namespace fw::palette {

constexpr Color kSkyTop{0.494f, 0.784f, 0.949f, 1};     // #7ec8f2
constexpr Color kSkyBottom{0.910f, 0.965f, 1.0f, 1};    // #e8f6ff
constexpr Vec3 kSkyLight{0.62f, 0.66f, 0.72f};          // ambient from above, cool
constexpr Vec3 kGroundLight{0.34f, 0.32f, 0.30f};       // ambient from below, warm
constexpr Vec3 kSunLight{0.55f, 0.52f, 0.48f};          // the key light
constexpr float kShadowShade = 0.62f;                   // a raised control's shadow: colour x this

}  // namespace fw::palette
