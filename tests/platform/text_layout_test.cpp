// A label's kept layout: the same glyphs as a fresh layout, whichever input
// changed since the last frame.
#include "platform/render/text_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using fw::FontRef;
using fw::GlyphQuad;
using fw::TextAlign;

// Asks one TextLayout twice, first with the starting arguments and then with a row's, and compares
// the second answer with what the font lays out directly. Glyphs left over from the first call
// therefore show up as a difference.
const std::filesystem::path kAssets = FW_SOURCE_ASSETS;

// Compares bytes, with no tolerance. Sizes are checked first to keep memcmp inside both arrays,
// and empty vectors skip it because their data() may be null.
bool Same(const std::vector<GlyphQuad>& a, const std::vector<GlyphQuad>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(GlyphQuad)) == 0);
}

struct Args {
  FontRef font;
  std::string text;
  float size, boxWidth, boxHeight;
  TextAlign align;
};

TEST(TextLayoutTest, AChangeOfAnyInputLaysTheTextOutAgain) {
  FontRef regular = fw::Font::Load(kAssets / fw::kDefaultFont, "regular");
  FontRef bold = fw::Font::Load(kAssets / fw::kDefaultBoldFont, "bold");
  const Args start{regular, "Advert ends in 3 s", 20, 120, 60, TextAlign::Center};
  struct Row {
    const char* changed;
    Args args;
  } rows[] = {
      {"nothing", start},
      {"the text", {regular, "Advert ends in 2 s", 20, 120, 60, TextAlign::Center}},
      {"the size", {regular, "Advert ends in 3 s", 24, 120, 60, TextAlign::Center}},
      {"the box width (wrapping)", {regular, "Advert ends in 3 s", 20, 400, 60, TextAlign::Center}},
      {"the box height", {regular, "Advert ends in 3 s", 20, 120, 90, TextAlign::Center}},
      {"the alignment", {regular, "Advert ends in 3 s", 20, 120, 60, TextAlign::UpperLeft}},
      {"the font", {bold, "Advert ends in 3 s", 20, 120, 60, TextAlign::Center}},
      {"to no text", {regular, "", 20, 120, 60, TextAlign::Center}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.changed);
    fw::TextLayout layout;
    const Args& a = start;
    // Copied, so the second Get on the same layout cannot alter it through shared storage.
    const std::vector<GlyphQuad> before =
        layout.Get(a.font, a.text, a.size, a.boxWidth, a.boxHeight, a.align);
    const Args& b = r.args;
    const std::vector<GlyphQuad>& after =
        layout.Get(b.font, b.text, b.size, b.boxWidth, b.boxHeight, b.align);
    EXPECT_TRUE(Same(after, b.font->Layout(b.text, b.size, b.boxWidth, b.boxHeight, b.align)));
    // Keeps the rows meaningful: if a changed input gave equal quads, the check above would pass
    // on a stale layout too.
    EXPECT_EQ(Same(after, before), std::string(r.changed) == "nothing");
  }
}

}  // namespace
