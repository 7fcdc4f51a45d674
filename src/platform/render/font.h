// Fonts: TrueType files under assets/fonts/, read once per engine and shared.
// Each glyph is baked when first laid out into a one-byte signed-distance
// atlas, so one atlas draws crisp text at every size. Text layout (wrapping, alignment,
// kerning) is here too, shared by screen labels and 3D labels. Main thread (the GL context's).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"

namespace fw {

// Where a text sits in its box.
enum class TextAlign {
  UpperLeft,
  Upper,
  UpperRight,
  Left,
  Center,
  Right,
  LowerLeft,
  Lower,
  LowerRight
};

// In JSON: "upper-left", "upper", "upper-right", "left", "center", "right",
// "lower-left", "lower", "lower-right".
template <>
struct FieldTraits<TextAlign> {
  static void Read(const Json& v, TextAlign& out, const LoadContext& ctx);
  static Json Show(TextAlign a);
};

// One glyph quad of a laid-out text: corners in the box's units (origin at the
// box's bottom-left, y up) and the atlas coordinates (0..1, v from the atlas's
// top row) at those corners: (u0, v0) at (x0, y0), (u1, v1) at (x1, y1).
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

class Font {
 public:
  // Throws std::runtime_error naming `file` when it is missing or not a font.
  static std::shared_ptr<const Font> Load(const std::filesystem::path& file, std::string name);
  ~Font();

  const std::string& name() const { return name_; }

  // Lays `text` (UTF-8) out in a box of `boxWidth` x `boxHeight` at `size` units
  // a line: words wrap at the box width (a word longer than the box overflows),
  // lines break at '\n', the block aligns as `align` says. Glyphs the font lacks
  // show as '?'.
  std::vector<GlyphQuad> Layout(std::string_view text, float size, float boxWidth, float boxHeight,
                                TextAlign align) const;

  // The atlas: kAtlasSize x kAtlasSize bytes, 128 on a glyph's edge, holding
  // the glyphs laid out so far; its version changes whenever a glyph is added.
  const std::vector<uint8_t>& atlas() const;
  uint32_t atlasVersion() const;
  static constexpr int kAtlasSize = 1024;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl, std::string name);
  std::unique_ptr<Impl> impl_;
  std::string name_;
};

// A field naming a font: {"asset": "fonts/DejaVuSans.ttf"}; null is the default font.
using FontRef = std::shared_ptr<const Font>;

template <>
struct FieldTraits<FontRef> {
  static void Read(const Json& v, FontRef& out, const LoadContext& ctx);
  static Json Show(const FontRef& f);
};

// The default fonts shipped in assets/fonts/.
constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";
constexpr const char* kDefaultBoldFont = "fonts/DejaVuSans-Bold.ttf";

// The font at `assetPath` in the current engine's assets (cached per engine).
// Throws DataError naming the file when it is missing or broken.
FontRef LoadFont(std::string_view assetPath);

}  // namespace fw
