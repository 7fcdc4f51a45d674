// The two reward buttons and the banner strip's size rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_lab.h"
#include "ads/banner.h"
#include "platform/ui/button.h"

namespace fw::testing {
namespace {

// Checks when the two reward buttons follow the readiness of rewarded unit R, and how the banner's
// size comes from the screen width. SetUp writes a scene with one button per kind of check, plus a
// check without a button. Tests flip readiness with SetReady(), run an exact number of frames
// around the next check, and read Interactable() on both sides of it.
class RewardButtonsTest : public AdsLab {
 protected:
  void SetUp() override {
    AdsLab::SetUp();
    WriteScene("Buttons", std::string(kManagers) + R"(,
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Timed", "components": [{"type": "Button"}, {"type": "RewardedAdsButtonSelfCheck"}]},
        {"name": "Framed", "components": [{"type": "Button"}, {"type": "RewardReady"}]},
        {"name": "Bare", "components": [{"type": "RewardedAdsButtonSelfCheck"}]}]})");
  }
  bool Interactable(const char* name) {
    return engine_->Find(name)->GetComponent<Button>()->interactable;
  }
  void SetReady(bool ready) { ads_->ready[{AdUnitType::Rewarded, "R"}] = ready; }
};

TEST_F(RewardButtonsTest, TimedCheckEveryTwoSecondsOfScaledTime) {
  StartInitialised("Buttons");
  EXPECT_FALSE(Interactable("Timed"));  // checked once at start
  SetReady(true);
  RunFrames(118);
  EXPECT_FALSE(Interactable("Timed"));  // under 2 s since the start
  RunFrames(3);
  EXPECT_TRUE(Interactable("Timed"));
  SetReady(false);
  Time::SetTimeScale(0);
  RunFrames(300);
  EXPECT_TRUE(Interactable("Timed"));  // frozen: no re-check
  Time::SetTimeScale(1);
  // Slightly over two seconds, so a whole interval fits wherever the frozen timer stood.
  RunFrames(125);
  EXPECT_FALSE(Interactable("Timed"));
}

TEST_F(RewardButtonsTest, FrameCheckEvery91FramesWhateverTheTimeScale) {
  StartInitialised("Buttons");  // frame 1 ran: count 1
  SetReady(true);
  Time::SetTimeScale(0);
  // With the first frame counted, this brings the count to 90, one short of a check.
  RunFrames(89);
  EXPECT_FALSE(Interactable("Framed"));
  RunFrames(1);  // the 91st frame
  EXPECT_TRUE(Interactable("Framed"));
  SetReady(false);
  // The count started over at the check, so 90 frames again fall one short.
  RunFrames(90);
  EXPECT_TRUE(Interactable("Framed"));
  RunFrames(1);
  EXPECT_FALSE(Interactable("Framed"));
}

TEST_F(RewardButtonsTest, ACheckWithoutAButtonWarnsEveryFrame) {
  StartInitialised("Buttons");
  NewLogs();
  RunFrames(3);
  EXPECT_THAT(NewLogs(),
              ::testing::ElementsAre("_adButton not detected.", "_adButton not detected.",
                                     "_adButton not detected."));
}

TEST(BannerSize, WidthPlus640ByASixPointFourthPlus25) {
  struct {
    int width;
    Vec2 size;
  } rows[] = {{1080, {1720, 193}}, {720, {1360, 137}}, {640, {1280, 125}}, {1, {641, 25}}};
  for (const auto& row : rows) EXPECT_EQ(Banner::SizeFor(row.width), row.size) << row.width;
}

}  // namespace
}  // namespace fw::testing
