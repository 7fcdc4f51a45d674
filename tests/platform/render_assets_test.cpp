// Sprites and fonts named by scene data: read once, shared, and a missing or
// broken file rejects the scene with an error naming it.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "test_support/engine_lab.h"

namespace {

// Builds a small asset folder of known good and bad files for each test, then loads scene "S" from
// it. The scene holds two objects, A and B, with the same components, so a single load can show
// both whether assets are shared and which object an error names.
class RenderAssetsTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    std::filesystem::create_directories(Assets() / "scenes");
    std::filesystem::create_directories(Assets() / "sprites");
    std::filesystem::create_directories(Assets() / "fonts");
    std::filesystem::copy_file(std::filesystem::path(FW_SOURCE_ASSETS) / "fonts/DejaVuSans.ttf",
                               Assets() / "fonts/Body.ttf");
    // Three RGBA pixels in one row, so the stride passed below is 3 * 4 = 12 bytes. Byte 4 is the
    // second pixel's red, 40, which the sharing test reads back.
    const unsigned char pixels[] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    stbi_write_png((Assets() / "sprites/strip.png").c_str(), 3, 1, 4, pixels, 12);
    // The file exists but does not decode, so its error concerns the content, not a missing path.
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // load.
    std::ofstream(Assets() / "sprites/broken.png") << "not a picture";
    NewEngine();
  }
  std::filesystem::path Assets() const { return dir_.path() / "assets"; }
  // `components` is pasted in unescaped, so it must be a complete JSON array.
  void WriteScene(const std::string& components) {
    EngineLab::WriteScene("S", R"({"name": "A", "components": )" + components +
                                   R"(}, {"name": "B", "components": )" + components + "}");
  }
  // Returns the DataError's message, or "" when the scene loads, which then fails the callers'
  // searches. Other exception types pass through and fail the test.
  std::string LoadError() {
    try {
      engine_->LoadSceneNow("S");
    } catch (const fw::DataError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(RenderAssetsTest, SpritesAndFontsAreReadOnceAndShared) {
  WriteScene(R"([{"type": "Image", "sprite": {"asset": "sprites/strip.png"}},
                 {"type": "Text", "font": {"asset": "fonts/Body.ttf"}, "alignment": "upper-right"}])");
  engine_->LoadSceneNow("S");
  auto* a = engine_->Find("A")->GetComponent<fw::Image>();
  auto* b = engine_->Find("B")->GetComponent<fw::Image>();
  ASSERT_TRUE(a->sprite);
  // Compares the pointers, not the pixels: two equal copies would fail here.
  EXPECT_EQ(a->sprite, b->sprite);
  EXPECT_EQ(a->sprite->width, 3);
  EXPECT_EQ(a->sprite->height, 1);
  EXPECT_EQ(a->sprite->rgba[4], 40);
  auto* t = engine_->Find("A")->GetComponent<fw::Text>();
  EXPECT_EQ(t->font, engine_->Find("B")->GetComponent<fw::Text>()->font);
  EXPECT_EQ(t->alignment, fw::TextAlign::UpperRight);
}

TEST_F(RenderAssetsTest, AMissingOrBrokenFileIsNamed) {
  struct Case {
    const char* components;
    const char* named;
  } cases[] = {
      {R"([{"type": "Image", "sprite": {"asset": "sprites/missing.png"}}])", "sprites/missing.png"},
      {R"([{"type": "Image", "sprite": {"asset": "sprites/broken.png"}}])", "not an image"},
      {R"([{"type": "Text", "font": {"asset": "fonts/Missing.ttf"}}])", "fonts/Missing.ttf"},
      {R"([{"type": "Text", "font": {"asset": "sprites/strip.png"}}])", "not a TrueType font"},
      {R"([{"type": "Image", "fillMethod": "vertical"}])", "\"horizontal\""},
      {R"([{"type": "Text", "alignment": "middle"}])", "\"upper-left\""},
      {R"([{"type": "MeshRenderer", "mesh": "cube"}])", "\"capsule\""},
  };
  // The cases share one engine and overwrite the same scene, so a rejected load must leave the
  // engine able to read "S" afresh.
  for (const Case& c : cases) {
    WriteScene(c.components);
    std::string error = LoadError();
    EXPECT_NE(error.find(c.named), std::string::npos) << c.components << " gave: " << error;
    EXPECT_NE(error.find("A"), std::string::npos) << error;  // the object path
  }
}

}  // namespace
