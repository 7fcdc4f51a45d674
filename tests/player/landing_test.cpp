// The landing judge: the 70-degree boundary, the reference that leans toward the
// direction of travel, and the landed preset.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "player/figure_lab.h"

namespace fw::testing {
namespace {

class FigureLandingTest : public FigureLab {
 protected:
  // An armed figure at rest whose head is a free marker, placed exactly where set.
  void Arm() {
    Open("Lab");
    RunSteps(1);
    player_->NowYouCanJump();
    player_->NowYouCanLand();
    marker_ = &engine_->CreateObject("HeadMarker");
    player_->head = &marker_->transform();
    player_->hips_rb->SetConstraints(RigidbodyConstraints::None);
    player_->hips_rb->SetVelocity(Vec3::zero());
    Vec3 left = player_->foot_rb_L->position();
    feet_ = left + (player_->foot_rb_R->position() - left) * 0.5f;
  }
  // Head-to-feet leans `degrees` from straight down, the feet toward +Z.
  void Lean(double degrees) {
    double r = degrees * std::numbers::pi / 180;
    marker_->transform().SetPosition(feet_ + Vec3(0, static_cast<float>(0.8 * std::cos(r)),
                                                  -static_cast<float>(0.8 * std::sin(r))));
  }
  // Places the head so that the judged angle is exactly `wanted`: bisects the
  // lean, then tries neighbouring floats of the head's coordinates.
  bool LeanToExactly(float wanted) {
    double lo = wanted - 1, hi = wanted + 1;
    for (int i = 0; i < 60; ++i) {
      double mid = (lo + hi) / 2;
      Lean(mid);
      (player_->LandingAngle() < wanted ? lo : hi) = mid;
    }
    Lean(lo);
    const Vec3 base = marker_->transform().position();
    for (int dy = -64; dy <= 64; ++dy) {
      for (int dz = -64; dz <= 64; ++dz) {
        marker_->transform().SetPosition({base.x, Step(base.y, dy), Step(base.z, dz)});
        if (player_->LandingAngle() == wanted) return true;
      }
    }
    return false;
  }
  static float Step(float v, int ulps) {
    for (; ulps > 0; --ulps) v = std::nextafter(v, INFINITY);
    for (; ulps < 0; ++ulps) v = std::nextafter(v, -INFINITY);
    return v;
  }

  GameObject* marker_ = nullptr;
  Vec3 feet_;
};

TEST_F(FigureLandingTest, JudgesAgainstDownLeaningTowardTheTravel) {
  struct Case {
    const char* what;
    std::optional<float> exactAngle;  // else `lean`
    double lean;
    Vec3 hipsVelocity;
    bool clean;
  };
  const float above70 = std::nextafter(70.0f, INFINITY);
  const Case cases[] = {
      {"exactly 70 is clean", 70.0f, 0, {}, true},
      {"just over 70 crashes", above70, 0, {}, false},
      {"60 at rest is clean", {}, 60, {}, true},
      // Travelling backward turns the reference 26.6 degrees away from these feet...
      {"60 against the travel crashes", {}, 60, {0, 0, -4}, false},
      // ...and toward feet that lean the other way.
      {"60 with the travel is clean", {}, -60, {0, 0, -4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arm();
    if (c.exactAngle) {
      ASSERT_TRUE(LeanToExactly(*c.exactAngle));
    } else {
      Lean(c.lean);
    }
    player_->hips_rb->SetVelocity(c.hipsVelocity);
    player_->HitGround();
    EXPECT_EQ(player_->nailedIt, c.clean);
    EXPECT_EQ(*PlayerBF::fallen, !c.clean);
    EXPECT_EQ(LogsStartingWith("Current Angle: ").size(), 1u);
    if (c.exactAngle == 70.0f) {
      EXPECT_EQ(LogCount("Current Angle: 70"), 1u);
    }
  }
}

TEST_F(FigureLandingTest, CleanLandingTakesTheLandedPresetAndIsTheOnlyOneJudged) {
  Arm();
  Lean(0);
  player_->jumping = true;
  player_->hips_rb->SetVelocity({0, -3, 0});
  player_->HitGround();
  ASSERT_TRUE(player_->nailedIt);
  EXPECT_FALSE(player_->jumping);
  EXPECT_EQ(player_->hips_rb->velocity(), Vec3::zero());
  EXPECT_EQ(player_->hips_rb->drag(), 20);
  for (Rigidbody* foot : {player_->foot_rb_R.get(), player_->foot_rb_L.get()}) {
    EXPECT_EQ(foot->mass(), 1000);
    EXPECT_EQ(foot->drag(), 5);
    EXPECT_EQ(foot->velocity(), Vec3::zero());
  }
  EXPECT_EQ(player_->ht, -10);
  EXPECT_EQ(player_->fr, 10);
  EXPECT_EQ(player_->fl, 10);
  EXPECT_EQ(player_->sr, 0);
  EXPECT_EQ(player_->sl_T, 3);
  const float thighStiffness = player_->upLeg_R->spring().spring;
  RunSteps(1);
  EXPECT_EQ(player_->foot_R->spring().spring, 200);
  EXPECT_EQ(player_->foot_L->spring().spring, 200);
  EXPECT_EQ(player_->upLeg_R->spring().spring, thighStiffness);

  // Later contacts and crash triggers change nothing.
  Lean(90);
  player_->HitGround();
  player_->CrashLanded();
  EXPECT_FALSE(*PlayerBF::fallen);
  EXPECT_EQ(LogsStartingWith("Current Angle: ").size(), 1u);
}

TEST_F(FigureLandingTest, CleanLandingStillTuckedOpensOutAsARelease) {
  // No release counts after the landing, so one still tucked would stay curled up.
  Arm();
  Lean(0);
  player_->jumping = true;
  player_->Tuck();
  player_->HitGround();
  ASSERT_TRUE(player_->nailedIt);
  EXPECT_FALSE(player_->spinning);
  EXPECT_EQ(player_->ulr, 10);
  EXPECT_EQ(player_->ull, 10);
  EXPECT_EQ(player_->dlr, -20);
  EXPECT_EQ(player_->dll, -20);
  EXPECT_EQ(player_->ht, -10);  // the landed preset's, over the open-out's
  EXPECT_EQ(player_->sr, 0);
}

}  // namespace
}  // namespace fw::testing
