// A label's laid-out glyphs, kept until what they depend on changes (the text,
// size, box, alignment or font), so a label that stays the same costs no
// layout work and no allocation in later frames. Main thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/font.h"

namespace fw {

class TextLayout {
 public:
  // The glyphs of Font::Layout for these arguments: laid out again only when one changed.
  const std::vector<GlyphQuad>& Get(const FontRef& font, std::string_view text, float size,
                                    float boxWidth, float boxHeight, TextAlign align);

 private:
  FontRef font_;  // held, so a freed font's address can never match
  std::string text_;
  float size_ = 0, boxWidth_ = 0, boxHeight_ = 0;
  TextAlign align_ = TextAlign::Center;
  bool valid_ = false;
  std::vector<GlyphQuad> quads_;
};

}  // namespace fw
