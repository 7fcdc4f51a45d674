// The crash colour fade: reset at the level start, a fade in game time that may
// stop short of full alpha, one instance per scene, and a missing settings asset.
#include "level/wasted_effect.h"

#include <gtest/gtest.h>

#include <vector>

#include "level/level_lab.h"
#include "platform/time.h"

namespace fw::testing {
namespace {

class WastedEffectTest : public LevelLab {
 protected:
  Yarrow::WastedEffect& Effect() { return *Yarrow::WastedEffect::Instance(); }
  Color32 Colour() { return Effect().postFxSettings->colorize; }
};

TEST_F(WastedEffectTest, LevelStartClearsTheColour) {
  Open("Game");
  EXPECT_EQ(Colour(), (Color32{10, 20, 30, 40}));  // as the shared settings were left
  RunFrame();
  EXPECT_EQ(Colour(), (Color32{255, 255, 255, 0}));
}

// At half speed each frame adds 1/120 s: about 120 frames (2 s of real time)
// write alphas 0, 2, 4, ..., and the last one stays.
TEST_F(WastedEffectTest, FadeRunsInGameTimeAndMayStopShortOfFullAlpha) {
  Open("Game");
  RunFrame();
  Time::SetTimeScale(0.5f);
  RunFrame();
  Effect().StartWastedEffect();
  std::vector<int> alphas = {Colour().a};
  for (int i = 0; i < 130; ++i) {
    RunFrame();
    if (Colour().a != alphas.back()) alphas.push_back(Colour().a);
  }
  ASSERT_GE(alphas.size(), 120u);
  ASSERT_LE(alphas.size(), 121u);  // the float sum of 120 steps may fall short of 1 s
  EXPECT_EQ(alphas[0], 0);
  EXPECT_EQ(alphas[1], 2);
  EXPECT_GE(alphas.back(), 253);
  for (size_t i = 1; i < alphas.size(); ++i) EXPECT_GT(alphas[i], alphas[i - 1]);
  EXPECT_EQ(Colour().r, 255);
}

TEST_F(WastedEffectTest, SecondEffectRemovesItselfAtOnce) {
  Open("Game");
  Yarrow::WastedEffect* first = &Effect();
  GameObject& copy = engine_->CreateObject("Copy");
  copy.AddComponent<Yarrow::WastedEffect>();
  EXPECT_EQ(engine_->Find("Copy"), nullptr);
  EXPECT_EQ(Yarrow::WastedEffect::Instance().get(), first);
}

TEST_F(WastedEffectTest, MissingSettingsAreAReportedErrorNotAThrow) {
  Open("Game");
  RunFrame();
  Effect().postFxSettings = nullptr;
  EXPECT_NO_THROW(Effect().StartWastedEffect());
  std::vector<nlohmann::json> errors = Trace("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["message"], "WastedEffect.postFxSettings is not set");
}

}  // namespace
}  // namespace fw::testing
