// Fill-amount tweens: the easing curves, progress in game time (frozen at time
// scale 0), the exact target and the callback on completion, a chained tween
// starting from zero in the completing frame, and the ends of a tween whose
// image or owner goes away.
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/time.h"
#include "platform/ui/image.h"
#include "test_support/engine_lab.h"

namespace {

class TweenTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    NewEngine();
    RunFrames(1);
    owner_ = &engine_->CreateObject("Owner");
    image_ = owner_->AddComponent<fw::Image>();
    image_->fillAmount = 0;
  }
  fw::RoutineId Tween(float to, float duration, fw::Ease ease = fw::Ease::Linear) {
    return fw::TweenFillAmount(*image_, *image_, to, duration, ease,
                               [this] { completions_.push_back(engine_->frameCount()); });
  }

  fw::GameObject* owner_ = nullptr;
  fw::Image* image_ = nullptr;
  std::vector<int> completions_;
};

TEST(Ease, CurvesRunFromZeroToOneAndClampOutside) {
  struct Row {
    fw::Ease ease;
    float quarter, half;
  } rows[] = {{fw::Ease::Linear, 0.25f, 0.5f},
              {fw::Ease::InQuad, 0.0625f, 0.25f},
              {fw::Ease::OutQuad, 0.4375f, 0.75f},
              {fw::Ease::InOutQuad, 0.125f, 0.5f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.ease));
    EXPECT_EQ(fw::EaseValue(r.ease, 0), 0);
    EXPECT_FLOAT_EQ(fw::EaseValue(r.ease, 0.25f), r.quarter);
    EXPECT_FLOAT_EQ(fw::EaseValue(r.ease, 0.5f), r.half);
    EXPECT_EQ(fw::EaseValue(r.ease, 1), 1);
    EXPECT_EQ(fw::EaseValue(r.ease, -1), 0);
    EXPECT_EQ(fw::EaseValue(r.ease, 2), 1);
  }
}

TEST_F(TweenTest, FillFollowsGameTimeAndEndsExactlyOnTheTargetWithTheCallback) {
  image_->fillAmount = 0.2f;
  Tween(0.8f, 1);
  EXPECT_EQ(image_->fillAmount, 0.2f);  // the start call writes nothing
  RunFrames(30);
  EXPECT_NEAR(image_->fillAmount, 0.5f, 1e-5);
  fw::Time::SetTimeScale(0);
  RunFrames(60);  // game time stands still, and so does the tween
  EXPECT_NEAR(image_->fillAmount, 0.5f, 1e-5);
  fw::Time::SetTimeScale(1);
  RunFrames(28);  // the new scale applies from the next frame
  EXPECT_LT(image_->fillAmount, 0.8f);
  EXPECT_TRUE(completions_.empty());
  RunFrames(3);  // 1 s of game time, give or take the summed frame steps
  EXPECT_EQ(image_->fillAmount, 0.8f);
  EXPECT_EQ(completions_.size(), 1u);
  RunFrames(10);
  EXPECT_EQ(completions_.size(), 1u);
}

TEST_F(TweenTest, EasingShapesTheWayButNotTheEnds) {
  Tween(1, 1, fw::Ease::InQuad);
  RunFrames(30);
  EXPECT_NEAR(image_->fillAmount, 0.25f, 1e-5);
  RunFrames(30);
  EXPECT_EQ(image_->fillAmount, 1);
}

TEST_F(TweenTest, ChainedTweenStartsFromZeroInTheFrameThePreviousOneCompleted) {
  // 0.04 s completes in the third frame (0.05 s), 0.01 s past its end; the
  // next tween must not be credited with that time.
  int chainedAt = 0;
  fw::TweenFillAmount(*image_, *image_, 1, 0.04f, fw::Ease::Linear, [&] {
    chainedAt = engine_->frameCount();
    fw::TweenFillAmount(*image_, *image_, 0, 0.1f);
  });
  RunFrames(3);
  ASSERT_EQ(chainedAt, engine_->frameCount());
  EXPECT_EQ(image_->fillAmount, 1);
  RunFrames(1);
  EXPECT_NEAR(image_->fillAmount, 1 - (1 / 60.0) / 0.1, 1e-5);
}

TEST_F(TweenTest, NoDurationReachesTheTargetInTheNextFrame) {
  Tween(0.7f, 0);
  EXPECT_EQ(image_->fillAmount, 0);
  RunFrames(1);
  EXPECT_EQ(image_->fillAmount, 0.7f);
  EXPECT_EQ(completions_.size(), 1u);
}

TEST_F(TweenTest, TweenEndsSilentlyWithItsImageOrItsOwner) {
  // The image on another object, destroyed halfway.
  fw::GameObject& bar = engine_->CreateObject("Bar");
  fw::Image* other = bar.AddComponent<fw::Image>();
  fw::TweenFillAmount(*image_, *other, 1, 1, fw::Ease::Linear, [&] { completions_.push_back(0); });
  // The owner destroyed halfway.
  Tween(1, 1);
  RunFrames(30);
  engine_->Destroy(bar);
  engine_->Destroy(*owner_);
  RunFrames(60);
  EXPECT_TRUE(completions_.empty());
}

}  // namespace
