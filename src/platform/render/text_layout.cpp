// The layout cache of a label.
#include "platform/render/text_layout.h"

namespace fw {

// Compares every argument with those of the last layout. The valid_ flag forces the first layout
// even when the arguments equal the defaults. The returned reference shows new glyphs after a
// later call with different arguments.
const std::vector<GlyphQuad>& TextLayout::Get(const FontRef& font, std::string_view text,
                                              float size, float boxWidth, float boxHeight,
                                              TextAlign align) {
  if (valid_ && font == font_ && text == text_ && size == size_ && boxWidth == boxWidth_ &&
      boxHeight == boxHeight_ && align == align_)
    return quads_;
  quads_ = font->Layout(text, size, boxWidth, boxHeight, align);
  font_ = font;
  text_.assign(text);
  size_ = size;
  boxWidth_ = boxWidth;
  boxHeight_ = boxHeight;
  align_ = align;
  valid_ = true;
  return quads_;
}

}  // namespace fw
