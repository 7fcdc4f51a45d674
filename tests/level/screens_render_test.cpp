// Frames of the shipped boot and level-map screens drawn off-screen with
// software OpenGL ES, checked by their pixels: the loading bar's fill, an
// unlocked against a locked level button, and the crash fade over a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "boot/register_components.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/render/gl_window.h"
#include "platform/render/renderer.h"
#include "test_support/engine_lab.h"

namespace {

// A quarter of the 720 x 1280 reference: one canvas unit is 0.25 px.
constexpr int kWidth = 180, kHeight = 320;

constexpr fw::Color kBarFill{1, 0.690f, 0.125f, 1};      // #ffb020
constexpr fw::Color kUnlocked{1, 0.686f, 0, 1};          // #ffaf00
constexpr fw::Color kLocked{0.580f, 0.639f, 0.722f, 1};  // #94a3b8

class ScreensRenderTest : public fw::testing::EngineLab {
 protected:
  static void SetUpTestSuite() {
    window_ = fw::GlWindow::Offscreen(kWidth, kHeight).release();
    renderer_ = new fw::Renderer(FW_SOURCE_ASSETS);
    fw::RegisterPlatformComponents(fw::ComponentRegistry::Global());
    RegisterGameComponents(fw::ComponentRegistry::Global());
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
  }

  fw::Engine& Launch(const char* scene, int level, bool developmentBuild = true) {
    assets_ = FW_SOURCE_ASSETS;
    fw::EngineConfig c = Config();
    c.developmentBuild = developmentBuild;
    c.screenWidth = kWidth;
    c.screenHeight = kHeight;
    NewEngine(c);
    fw::Prefs::SetInt("Level", level);
    engine_->LoadSceneNow(scene);
    return *engine_;
  }
  fw::PixelImage Draw() {
    renderer_->RenderFrame(*engine_);
    return renderer_->ReadPixels();
  }
  static bool Near(const fw::PixelImage& img, int x, int y, fw::Color want) {
    const uint8_t* p = img.At(x, y);
    const float c[3] = {want.r, want.g, want.b};
    for (int k = 0; k < 3; ++k)
      if (std::abs(p[k] - c[k] * 255) > 6) return false;
    return true;
  }

  static inline fw::GlWindow* window_ = nullptr;
  static inline fw::Renderer* renderer_ = nullptr;
};

TEST_F(ScreensRenderTest, LoadingBarIsFilledUpToItsFillAmount) {
  Launch("Boot", 0);
  RunFrames(121);  // 2 s after the start: the first stretch is done, 30 %
  fw::PixelImage img = Draw();
  // The bar spans canvas x 80..640 at y 384: pixels 20..160 at row 96.
  int y = 96;
  EXPECT_TRUE(Near(img, 22, y, kBarFill));
  EXPECT_TRUE(Near(img, 20 + 140 * 28 / 100, y, kBarFill));   // just inside 30 %
  EXPECT_FALSE(Near(img, 20 + 140 * 33 / 100, y, kBarFill));  // just past it
  EXPECT_FALSE(Near(img, 150, y, kBarFill));
}

TEST_F(ScreensRenderTest, UnlockedLevelButtonIsOrangeAndALockedOneGrey) {
  struct Case {
    int level;
    fw::Color face;
  } cases[] = {{0, kUnlocked}, {-1, kLocked}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Launch("LevelSelector", c.level);
    RunFrames(1);
    // A point of button 0's face clear of its number and lock marker.
    fw::Vec3 button = engine_->Find("0")->transform().position();
    fw::Vec3 at = fw::Camera::RequireMain().WorldToScreenPoint(button + fw::Vec3{0.6f, 0.6f, 0});
    fw::PixelImage img = Draw();
    EXPECT_TRUE(Near(img, static_cast<int>(at.x), static_cast<int>(at.y), c.face));
  }
}

TEST_F(ScreensRenderTest, TheCrashFadeGreysTheLevel) {
  // A tuck held too long: the figure lands on its front (level 0).
  Launch("Game", 0);
  const std::pair<int, fw::InputEvent::Kind> presses[] = {{300, fw::InputEvent::Kind::ControlDown},
                                                          {318, fw::InputEvent::Kind::ControlUp},
                                                          {333, fw::InputEvent::Kind::ControlDown},
                                                          {381, fw::InputEvent::Kind::ControlUp}};
  auto spread = [](const uint8_t* p) {
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
  };
  fw::PixelImage before;
  for (auto [frame, kind] : presses) {
    RunFrames(frame - engine_->frameCount() - 1);
    if (before.rgba.empty()) before = Draw();
    engine_->input().Queue({kind, {}, 0, "ActionButton"});
  }
  RunFrames(600 - engine_->frameCount());
  ASSERT_TRUE(engine_->Find("Canvas/GameOverUI")) << "no crash";
  fw::PixelImage after = Draw();
  // The sky in a top corner: blue before, nearly grey once the fade has run
  // (it may stop short of its full strength).
  EXPECT_GT(spread(before.At(4, kHeight - 4)), 80);
  EXPECT_LT(spread(after.At(4, kHeight - 4)), 24);
}

TEST_F(ScreensRenderTest, TheWinScreensTesterRowShowsInDevelopmentBuildsOnly) {
  for (bool development : {true, false}) {
    SCOPED_TRACE(development);
    Launch("GameWin", 1, development);
    RunFrames(2);
    fw::PixelImage img = Draw();
    // The first tester button's dark face, between the card and the NEXT
    // button (canvas 144..240 by 620..676 from the top); the sky's blue there without it.
    const uint8_t* button = img.At(40, kHeight - 162);
    EXPECT_EQ(button[2] < 90, development) << int(button[2]);
  }
}

}  // namespace
