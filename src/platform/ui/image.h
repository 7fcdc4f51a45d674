// A screen image: a sprite (or a plain shape when none) tinted by a colour,
// optionally cut to a fill amount, filling its control's rectangle. Main thread.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/sprite.h"

namespace fw {

// How `fillAmount` cuts the image: not at all, from the left edge, or clockwise
// from twelve o'clock. In JSON: "none", "horizontal", "radial".
enum class FillMethod { None, Horizontal, Radial };

template <>
struct FieldTraits<FillMethod> {
  static void Read(const Json& v, FillMethod& out, const LoadContext& ctx);
  static Json Show(FillMethod m);
};

class Image : public Component {
  FW_COMPONENT(Image)
 public:
  // Scene fields: sprite, color, fillMethod, fillAmount, cornerRadius, shadow, raycastTarget.
  static void Describe(TypeBuilder<Image>& t);

  SpriteRef sprite;  // null: a plain shape of `color`
  Color color = Color::white();
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;       // 0..1 (clamped when drawn)
  float cornerRadius = 0;     // canvas units: rounds the corners (sprite or plain)
  float shadow = 0;           // canvas units: a darker copy this far below, so it looks raised
  bool raycastTarget = true;  // receives pointer presses (hit-testing)
};

}  // namespace fw
