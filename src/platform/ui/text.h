// A screen text label: the string it shows in its control's rectangle, with
// size, colour, font and alignment. Game code writes `text`; the renderer lays
// it out (wrapping at the rectangle's width) and draws it. Main thread.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/font.h"
#include "platform/render/text_layout.h"

namespace fw {

class Text : public Component {
  FW_COMPONENT(Text)
 public:
  // Scene fields: text, fontSize, color, font, bold, alignment, raycastTarget.
  static void Describe(TypeBuilder<Text>& t);

  std::string text;
  int fontSize = 14;  // canvas units a line
  Color color = Color::black();
  FontRef font;  // null: the shipped DejaVu Sans (bold when `bold`)
  bool bold = false;
  TextAlign alignment = TextAlign::Center;
  bool raycastTarget = false;  // labels let presses through to the control below

  // The renderer's layout of this label, kept between frames.
  TextLayout& layout() const { return layout_; }

 private:
  mutable TextLayout layout_;
};

}  // namespace fw
