// The colours the renderer itself uses (docs/visual-style.md lists the whole
// palette that scene data uses): the default sky, the lights, and how much
// darker a raised control's shadow and a shape's outline are, and how a button
// that is off looks. Any thread (constants).
#pragma once

#include "platform/math.h"

namespace fw::palette {

constexpr Color kSkyTop{0.494f, 0.784f, 0.949f, 1};   // #7ec8f2
constexpr Color kSkyBottom{0.910f, 0.965f, 1.0f, 1};  // #e8f6ff
constexpr Vec3 kSkyLight{0.70f, 0.73f, 0.78f};        // ambient from above, cool
constexpr Vec3 kGroundLight{0.46f, 0.43f, 0.40f};     // ambient from below, warm
constexpr Vec3 kSunLight{0.45f, 0.43f, 0.40f};        // the key light, from behind the camera
constexpr float kOutlineWidth = 0.015f;   // world units: the dark rim around solid shapes
constexpr float kOutlineShade = 0.45f;    // its colour: the shape's x this
constexpr float kShadowShade = 0.62f;     // a raised control's shadow: colour x this
constexpr float kDisabledGreying = 0.7f;  // a non-interactable button: this far toward grey
constexpr float kDisabledAlpha = 0.6f;    // and this opaque

// `c` darkened by `f` (a shadow, an outline).
constexpr Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A button that is not interactable looks faded and greyed, so it reads as off.
constexpr Color Disabled(Color c) {
  float grey = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  auto toward = [&](float v) { return v + (grey - v) * kDisabledGreying; };
  return {toward(c.r), toward(c.g), toward(c.b), c.a * kDisabledAlpha};
}

}  // namespace fw::palette
