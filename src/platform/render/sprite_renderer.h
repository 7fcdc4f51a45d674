// A flat image in the world: a sprite (or a plain shape when none) tinted by a
// colour, in the object's local XY plane, seen from both sides. Its image runs
// along the object's right (local -X) and up (+Y), so a camera turned the same
// way as the object sees it unmirrored. Main thread.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/sprite.h"

namespace fw {

class SpriteRenderer : public Drawn<DrawKind::Sprite> {
  FW_COMPONENT(SpriteRenderer)
 public:
  // Scene fields: sprite, color, size, cornerRadius.
  static void Describe(TypeBuilder<SpriteRenderer>& t);

  SpriteRef sprite;  // null: a plain shape
  Color color = Color::white();
  Vec2 size{1, 1};         // world units, before the object's scale
  float cornerRadius = 0;  // world units: rounds the corners
};

}  // namespace fw
