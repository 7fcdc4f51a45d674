// The shipped figure's tuning in the shipped "Game" scene (level 0): it holds
// its stand pose, snaps into the tuck, and the timing of the tuck decides
// between a clean back flip and a crash. The gainer variant loads as one.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "level/game_manager.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "player/flips.h"
#include "player/player_bf.h"
#include "test_support/engine_lab.h"

void RegisterGameComponents(fw::ComponentRegistry& r);

namespace fw::testing {
namespace {

class FigureTuningTest : public EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    RegisterGameComponents(ComponentRegistry::Global());
    assets_ = FW_SOURCE_ASSETS;
    NewEngine();
    Log::SetEnabled(false);
    engine_->LoadSceneNow("Game");
    player_ = engine_->Find("Player")->GetComponent<PlayerBF>();
  }
  // Runs the frames before real time `seconds`, so that input queued next enters
  // the frame at `seconds`, as an input script's would.
  void RunUntil(double seconds) {
    for (int frame = engine_->frameCount() + 1; frame / 60.0 < seconds - 1e-9; ++frame) {
      engine_->RunFrame(frame / 60.0);
      hipsMin_ = std::min(hipsMin_, player_->hips_rb->position().y);
      if (player_->nailedIt || *PlayerBF::fallen) break;
    }
  }
  void Press(double at, bool down) {
    RunUntil(at);
    engine_->input().Queue({down ? InputEvent::Kind::ControlDown : InputEvent::Kind::ControlUp,
                            {},
                            0,
                            "ActionButton"});
  }
  // Degrees between the hips-to-head axis and straight up.
  float Tilt() {
    Vec3 axis = player_->head->position() - player_->hips_rb->position();
    return mathf::Angle(axis, Vec3::up());
  }
  // Press at 5 s, hold 0.3 s, tuck `tuck` s after the release for `length` s.
  void Jump(double tuck, double length) {
    Press(5.0, true);
    Press(5.3, false);
    Press(5.3 + tuck, true);
    Press(5.3 + tuck + length, false);
    RunUntil(9);
  }

  PlayerBF* player_ = nullptr;
  float hipsMin_ = 10;
};

TEST_F(FigureTuningTest, HoldsItsStandPose) {
  float worst = 0;
  for (int second = 1; second <= 8; ++second) {
    RunUntil(second);
    worst = std::max(worst, Tilt());
  }
  // Level 0's ground slopes 6 degrees: the figure leans 2 degrees on flat ground, 6.7 there.
  EXPECT_LT(worst, 8);
  EXPECT_GT(hipsMin_, 1.0f);  // the knees do not give way
  EXPECT_FALSE(*PlayerBF::fallen);
}

TEST_F(FigureTuningTest, SnapsIntoTheTuck) {
  Press(5.0, true);
  Press(5.3, false);
  Press(5.55, true);
  float knee = 0;
  for (int frame = engine_->frameCount() + 1; frame <= 5.8 * 60; ++frame) {
    engine_->RunFrame(frame / 60.0);
    knee = std::min(knee, player_->downLeg_L->angle());
  }
  EXPECT_LT(knee, -110) << "the tuck's knees are at -130";
}

struct TuckCase {
  const char* name;
  double tuck, length;
  bool clean;
};

class TuckTimingTest : public FigureTuningTest, public ::testing::WithParamInterface<TuckCase> {};

TEST_P(TuckTimingTest, DecidesBetweenACleanLandingAndACrash) {
  Jump(GetParam().tuck, GetParam().length);
  EXPECT_EQ(player_->nailedIt, GetParam().clean);
  EXPECT_EQ(*PlayerBF::fallen, !GetParam().clean);
}

INSTANTIATE_TEST_SUITE_P(Timings, TuckTimingTest,
                         ::testing::Values(TuckCase{"WellTimed", 0.25, 0.4, true},
                                           TuckCase{"OpenedTooEarly", 0.25, 0.2, false},
                                           TuckCase{"TuckedTooLong", 0.25, 0.6, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FigureTuningTest, GainerVariantIsTheFigureWithTheOtherFlip) {
  GameObject& gainer = engine_->Instantiate(engine_->LoadPrefab("prefabs/figure_gainer.json"),
                                            Vec3{5, 0, 0}, Quat::identity());
  const Flips& flips = *gainer.GetComponent<Flips>();
  EXPECT_TRUE(flips.gainer);
  EXPECT_FALSE(flips.backflip);
  EXPECT_EQ(flips.Flip(0), 110);
  EXPECT_NE(gainer.GetComponent<PlayerBF>(), nullptr);
}

}  // namespace
}  // namespace fw::testing
