// The figure's rig easing, its jump and flip sequence in the physics step, and
// the crash, on a zero-gravity figure.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "level/game_manager.h"
#include "level/wasted_effect.h"
#include "platform/physics/rigidbody.h"
#include "platform/time.h"
#include "player/figure_lab.h"
#include "player/flips.h"

namespace fw::testing {
namespace {

using Joint = Handle<HingeJoint> PlayerBF::*;
constexpr std::array<Joint, 9> kJoints = {
    &PlayerBF::hip,       &PlayerBF::upLeg_R,    &PlayerBF::downLeg_R,
    &PlayerBF::foot_R,    &PlayerBF::shoulder_R, &PlayerBF::upLeg_L,
    &PlayerBF::downLeg_L, &PlayerBF::foot_L,     &PlayerBF::shoulder_L};

class FigureSequenceTest : public FigureLab {
 protected:
  HingeJoint& J(Joint j) { return *(player_->*j); }
  float Target(Joint j) { return J(j).spring().targetPosition; }
  // Press and release both waiting for the next physics step.
  void Tap() {
    player_->QueueMouseDown();
    player_->QueueMouseUp();
  }
  // Taps, then waits for the extension step: the figure is airborne.
  void TakeOff() {
    Tap();
    RunSteps(1);
    while (!player_->jumping) RunFrame();
  }
};

TEST_F(FigureSequenceTest, EasingZeroesDampersKeepsStiffnessAndClosesNinePercentOfTheGap) {
  Open("Lab");
  RunFrame();  // Start: the stand pose, no physics step yet
  ASSERT_EQ(counter_->steps, 0);
  std::array<float, 9> stiffness{};
  for (size_t i = 0; i < kJoints.size(); ++i) {
    EXPECT_EQ(J(kJoints[i]).spring().damper, 3);
    stiffness[i] = J(kJoints[i]).spring().spring;
  }

  RunSteps(1);
  for (size_t i = 0; i < kJoints.size(); ++i) {
    EXPECT_EQ(J(kJoints[i]).spring().damper, 0) << i;
    EXPECT_EQ(J(kJoints[i]).spring().spring, stiffness[i]) << i;
  }
  // Rate 5 at 0.02 s closes 9 % of the gap toward the stand pose's -2 per step.
  EXPECT_FLOAT_EQ(Target(&PlayerBF::upLeg_R), -0.18f);
  EXPECT_FLOAT_EQ(Target(&PlayerBF::upLeg_L), -0.18f);
  EXPECT_EQ(Target(&PlayerBF::hip), 0);
  RunSteps(1);
  EXPECT_FLOAT_EQ(Target(&PlayerBF::upLeg_R), -0.18f - 1.82f * 0.09f);
  EXPECT_EQ(Target(&PlayerBF::hip), 0);
}

TEST_F(FigureSequenceTest, RateFastEnoughSnapsOntoThePoseWithoutOvershoot) {
  Open("Lab");
  RunFrame();
  player_->ulr_T = 100;  // 100 x 0.02 x 0.9 = 1.8: clamped to the whole gap
  RunSteps(1);
  EXPECT_EQ(Target(&PlayerBF::upLeg_R), -2);
  EXPECT_FLOAT_EQ(Target(&PlayerBF::upLeg_L), -0.18f);
  RunSteps(1);
  EXPECT_EQ(Target(&PlayerBF::upLeg_R), -2);
}

TEST_F(FigureSequenceTest, SpringTargetsAreWrittenWithinHalfATurnOfTheJoint) {
  Open("Lab");
  RunSteps(1);
  // The arm turned far backward: the shoulder's 180 is reached the short way round,
  // as -180, not by swinging the arm all the way forward.
  Transform& arm = player_->shoulder_R->transform();
  arm.SetRotation(Quat::AngleAxis(-170, Object("Player").transform().right()));
  RunSteps(1);
  ASSERT_LT(J(&PlayerBF::shoulder_R).angle(), -90);
  player_->JS_sr.targetPosition = 180;
  player_->SetSprings();
  EXPECT_FLOAT_EQ(Target(&PlayerBF::shoulder_R), -180);
  EXPECT_EQ(player_->JS_sr.targetPosition, 180);  // the record keeps its own value
}

TEST_F(FigureSequenceTest, CrashGoesLimpForGoodAndEndsThePlayOnce) {
  Open("Lab");
  RunSteps(1);
  player_->CrashLanded();
  EXPECT_TRUE(*PlayerBF::fallen);
  EXPECT_TRUE((*GameManager::instance)->GameEnd);
  EXPECT_EQ(Time::timeScale(), 0.5f);

  player_->Tuck();  // the pose keeps changing; the stiffness does not come back
  RunSteps(5);
  for (Joint j : kJoints) EXPECT_EQ(J(j).spring().spring, 0);
  EXPECT_LT(Target(&PlayerBF::hip), -10);
  EXPECT_GT(Yarrow::WastedEffect::Instance()->postFxSettings->colorize.a, 0);  // the fade runs

  auto once = [&] {
    EXPECT_EQ(Trace("music", "action", "stop").size(), 1u);
    EXPECT_EQ(Trace("sound", "slot", "Wasted").size(), 1u);
  };
  once();
  Time::SetTimeScale(1);
  player_->CrashLanded();
  RunSteps(1);
  EXPECT_EQ(Time::timeScale(), 1);
  once();
}

TEST_F(FigureSequenceTest, QuickTapSquatsAndTakesOffInOneStep) {
  struct Case {
    bool gainer;
    float feet;  // a gainer's take-off pushes the feet flat
  };
  float forward[2] = {};
  for (Case c : {Case{false, 20}, Case{true, 0}}) {
    SCOPED_TRACE(c.gainer ? "gainer" : "back flip");
    Open("Lab");
    player_->GetComponent<Flips>()->backflip = !c.gainer;
    player_->GetComponent<Flips>()->gainer = c.gainer;
    RunSteps(1);
    Rigidbody& hips = *player_->hips_rb;
    const float before = hips.velocity().z;

    Tap();
    RunSteps(1);
    EXPECT_TRUE(player_->squatting);
    EXPECT_FALSE(player_->jumping);
    // The take-off overwrites the squat's upper legs and shoulders only.
    EXPECT_EQ(player_->ulr, -10);
    EXPECT_EQ(player_->ull, -10);
    EXPECT_EQ(player_->sr, 180);
    EXPECT_EQ(player_->sl, 180);
    EXPECT_EQ(player_->dlr, c.gainer ? -75 : -80);
    EXPECT_EQ(player_->fr, c.feet);
    EXPECT_EQ(player_->fl, c.feet);
    EXPECT_EQ(CountRoots("Svoosh"), 1);
    // Facing world forward: the squat unlocked Z and left X frozen.
    EXPECT_EQ(hips.constraints(), RigidbodyConstraints::FreezePositionX);
    forward[c.gainer] = hips.velocity().z - before;
  }
  // Only the gainer's squat impulse, in that same step, pushes the hips forward.
  EXPECT_GT(forward[1] - forward[0], 1) << forward[0] << " " << forward[1];
}

TEST_F(FigureSequenceTest, SquatUnlocksTheAxisTheFigureFaces) {
  struct Case {
    float yaw;
    RigidbodyConstraints stillFrozen;
  };
  const Case cases[] = {
      {0, RigidbodyConstraints::FreezePositionX},
      {90, RigidbodyConstraints::FreezePositionZ},
      {180, RigidbodyConstraints::FreezePositionX},
      {0.1f, RigidbodyConstraints::FreezePositionZ},  // close, but not along the axis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    Open("Lab");
    Object("Player").transform().SetRotation(Quat::Euler({0, c.yaw, 0}));
    RunSteps(1);
    player_->QueueMouseDown();
    RunSteps(1);
    EXPECT_EQ(player_->hips_rb->constraints(), c.stillFrozen);
  }
}

TEST_F(FigureSequenceTest, PressWhileSquattingDoesNothingAndTheReleaseTakesOff) {
  Open("Lab");
  RunSteps(1);
  player_->QueueMouseDown();
  RunSteps(1);
  ASSERT_TRUE(player_->squatting);
  EXPECT_EQ(player_->ulr, 70);
  player_->QueueMouseDown();
  RunSteps(1);
  EXPECT_EQ(player_->ulr, 70);
  EXPECT_EQ(CountRoots("Svoosh"), 0);
  player_->QueueMouseUp();
  RunSteps(1);
  EXPECT_EQ(player_->ulr, -10);
  EXPECT_EQ(CountRoots("Svoosh"), 1);
}

TEST_F(FigureSequenceTest, TakeOffChainRunsOnItsTimers) {
  constexpr double kClock = 1e-6;  // a timer runs on the frame whose clock reaches it
  Open("Lab");
  RunSteps(1);
  Tap();
  RunSteps(1);
  const double takeOff = engine_->time();

  while (!player_->jumping) RunFrame();
  const double extension = engine_->time();
  EXPECT_NEAR(extension - takeOff, 0.15, kClock);  // nine frames, not ten
  EXPECT_FALSE(player_->squatting);
  EXPECT_EQ(player_->dlr, 0);
  EXPECT_EQ(player_->fr, -45);
  EXPECT_EQ(player_->ulr_T, 10);
  EXPECT_EQ(player_->dlr_T, 20);
  EXPECT_EQ(player_->fl_T, 10);
  EXPECT_EQ(player_->foot_rb_R->mass(), 10);

  while (player_->foot_rb_R->mass() != 1) RunFrame();
  const double pushOff = engine_->time();
  EXPECT_NEAR(pushOff - extension, 0.1, kClock);
  EXPECT_EQ(player_->foot_rb_L->mass(), 1);

  while (!*PlayerBF::canLand) RunFrame();
  EXPECT_NEAR(engine_->time() - pushOff, 0.5, kClock);
}

TEST_F(FigureSequenceTest, SecondReleaseBeforeTheExtensionTakesOffAgain) {
  Open("Lab");
  RunSteps(1);
  Tap();
  RunSteps(1);
  player_->QueueMouseUp();
  RunSteps(1);
  EXPECT_EQ(CountRoots("Svoosh"), 2);
  EXPECT_TRUE(player_->squatting);
}

TEST_F(FigureSequenceTest, AirbornePressesTuckAndReleasesOpenOut) {
  Open("Lab");
  RunSteps(1);
  TakeOff();
  auto knee = [&] { return J(&PlayerBF::downLeg_L).angle(); };
  auto thigh = [&] { return J(&PlayerBF::upLeg_R).angle(); };
  // The extremes the knee and thigh reach within `steps` steps.
  auto reach = [&](int steps, float& kneeMin, float& kneeMax, float& thighMax, float& thighMin) {
    kneeMin = thighMin = 1e9f;
    kneeMax = thighMax = -1e9f;
    for (int i = 0; i < steps; ++i) {
      RunSteps(1);
      kneeMin = std::min(kneeMin, knee());
      kneeMax = std::max(kneeMax, knee());
      thighMin = std::min(thighMin, thigh());
      thighMax = std::max(thighMax, thigh());
    }
  };
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    float kneeMin, kneeMax, thighMax, thighMin;
    player_->QueueMouseDown();
    reach(15, kneeMin, kneeMax, thighMax, thighMin);
    EXPECT_TRUE(player_->spinning);
    EXPECT_LT(kneeMin, -100) << "the knees fold into the tuck";
    EXPECT_GT(thighMax, 40) << "the thighs come up to the chest";

    player_->QueueMouseUp();
    reach(20, kneeMin, kneeMax, thighMax, thighMin);
    EXPECT_FALSE(player_->spinning);
    EXPECT_GT(kneeMax, -50) << "the legs open out";
    EXPECT_LT(thighMin, 30) << "the thighs go back down";
    // Settle open before the next press.
    RunSteps(10);
  }
}

TEST_F(FigureSequenceTest, AirborneSpinIsABackwardSomersault) {
  Open("Lab");
  RunSteps(1);
  Rigidbody& hips = *player_->hips_rb;
  player_->jumping = true;
  RunSteps(10);  // 0.2 s at 5 rad/s
  // The hips turn about the figure's right-hand side: their top goes backward.
  EXPECT_GT(Dot(hips.angularVelocity(), Object("Player").transform().right()), 0);
  EXPECT_LT(hips.transform().up().z, -0.3f);
}

TEST_F(FigureSequenceTest, InputIsIgnoredAfterACleanLanding) {
  Open("Lab");
  RunSteps(1);
  player_->nailedIt = true;
  Tap();
  RunSteps(1);
  EXPECT_FALSE(player_->squatting);
  EXPECT_EQ(CountRoots("Svoosh"), 0);

  player_->jumping = true;
  player_->QueueMouseDown();
  RunSteps(1);
  EXPECT_FALSE(player_->spinning);
}

TEST_F(FigureSequenceTest, GroundContactInTheFirstSecondHoldsTheEasingThenIsForgotten) {
  Open("Lab");
  RunSteps(1);
  *PlayerBF::land = true;
  const float held = Target(&PlayerBF::upLeg_R);
  RunSteps(10);
  EXPECT_EQ(Target(&PlayerBF::upLeg_R), held);
  EXPECT_TRUE(*PlayerBF::land);

  while (!player_->canJump) RunFrame();
  RunSteps(1);
  EXPECT_FALSE(*PlayerBF::land);
  EXPECT_LT(Target(&PlayerBF::upLeg_R), held);
  EXPECT_TRUE(LogsStartingWith("Current Angle").empty());  // the judge was not armed
  EXPECT_FALSE(player_->nailedIt);
  EXPECT_FALSE(*PlayerBF::fallen);
}

TEST_F(FigureSequenceTest, StillnessCheckCrashesAFigureLyingStill) {
  struct Case {
    bool hipsHeld;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.hipsHeld ? "held" : "moving");
    Open("Lab");
    RunFrame();
    // Held hips cannot move; free ones rise under the upright force in zero gravity.
    if (c.hipsHeld) player_->hips_rb->SetConstraints(RigidbodyConstraints::FreezePosition);
    player_->NowYouCanLand();
    RunUntil(1.9);  // the sample at 1 s compares with the origin
    EXPECT_FALSE(*PlayerBF::fallen);
    RunUntil(2.05);  // the sample at 2 s compares with the one at 1 s
    EXPECT_EQ(*PlayerBF::fallen, c.hipsHeld);
  }
}

}  // namespace
}  // namespace fw::testing
