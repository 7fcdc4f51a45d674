// A 3D text label: a string drawn in the world in the object's local XY plane,
// reading along the object's right (local -X), seen from both sides. Main thread.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/font.h"
#include "platform/render/text_layout.h"

namespace fw {

class TextMesh : public Drawn<DrawKind::TextMesh> {
  FW_COMPONENT(TextMesh)
 public:
  // Scene fields: text, size, color, font, bold, alignment.
  static void Describe(TypeBuilder<TextMesh>& t);

  std::string text;
  float size = 0.5f;  // world units a line, before the object's scale
  Color color = Color::white();
  FontRef font;  // null: the shipped DejaVu Sans (bold when `bold`)
  bool bold = true;
  TextAlign alignment = TextAlign::Center;  // relative to the object's origin

  // The renderer's layout of this label, kept between frames.
  TextLayout& layout() const { return layout_; }

 private:
  mutable TextLayout layout_;
};

}  // namespace fw
