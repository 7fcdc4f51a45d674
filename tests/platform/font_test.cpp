// Glyph baking: a text's new glyphs baked together land in the atlas exactly as
// they would one at a time, so a screen's labels look the same however they come.
#include "platform/render/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kAssets = FW_SOURCE_ASSETS;

TEST(FontTest, GlyphsBakedTogetherMatchGlyphsBakedOneByOne) {
  // Repeats, a space, a line break, Latin-1 and a character outside the baked ranges ('?').
  const std::string text = "LEVEL 0%\nNailed it! Bon appétit, 3 × 7 €";
  auto together = fw::Font::Load(kAssets / fw::kDefaultBoldFont, "together");
  auto oneByOne = fw::Font::Load(kAssets / fw::kDefaultBoldFont, "one by one");
  const auto quads = together->Layout(text, 20, 300, 80, fw::TextAlign::Center);
  for (size_t i = 0; i < text.size(); ++i) {
    size_t length = 1;
    while (i + length < text.size() && (text[i + length] & 0xc0) == 0x80) ++length;
    oneByOne->Layout(text.substr(i, length), 20, 300, 80, fw::TextAlign::Center);
    i += length - 1;
  }
  EXPECT_EQ(together->atlasVersion(), oneByOne->atlasVersion());
  EXPECT_TRUE(together->atlas() == oneByOne->atlas());
  const auto again = oneByOne->Layout(text, 20, 300, 80, fw::TextAlign::Center);
  ASSERT_EQ(quads.size(), again.size());
  EXPECT_EQ(std::memcmp(quads.data(), again.data(), quads.size() * sizeof(quads[0])), 0);
}

}  // namespace
