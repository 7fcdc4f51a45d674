// The frame clock on its own: the real-delta cap, game time, the accumulator's
// tolerance and the cap of fixed steps a frame.
#include "platform/frame_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fw::FrameClock;

// Steps run in each frame of `frames` frames 1/60 s apart at `timeScale`.
std::vector<int> StepsPerFrame(int frames, float timeScale, std::vector<int>* dropped = nullptr) {
  FrameClock clock;
  std::vector<int> out;
  for (int f = 1; f <= frames; ++f) {
    clock.BeginFrame(f / 60.0, timeScale);
    int n = 0;
    while (clock.NextStep()) ++n;
    out.push_back(n);
    if (dropped) dropped->push_back(clock.droppedSteps());
  }
  return out;
}

TEST(FrameClockTest, RealDeltaIsCappedAndGameTimeFollowsTheScale) {
  FrameClock clock;
  clock.BeginFrame(5.0, 0.5f);  // a first frame five seconds in: a stall
  EXPECT_EQ(clock.frame(), 1);
  EXPECT_DOUBLE_EQ(clock.realTime(), 5.0);
  EXPECT_FLOAT_EQ(clock.unscaledDeltaTime(), 1 / 3.0f);
  EXPECT_FLOAT_EQ(clock.deltaTime(), 1 / 6.0f);
  EXPECT_DOUBLE_EQ(clock.gameTime(), 1 / 6.0);
  clock.BeginFrame(5.1, 2);
  EXPECT_FLOAT_EQ(clock.unscaledDeltaTime(), 0.1f);
  EXPECT_NEAR(clock.gameTime(), 1 / 6.0 + 0.2, 1e-12);
  clock.BeginFrame(5.05, 1);  // an earlier reading: no time passes
  EXPECT_FLOAT_EQ(clock.deltaTime(), 0);
  EXPECT_DOUBLE_EQ(clock.realTime(), 5.1);
}

TEST(FrameClockTest, StepsFallOnTheFramesWhoseTimeHoldsThem) {
  // 1/60 s frames and 0.02 s steps: five steps in six frames, the sixth frame's
  // exactly on its boundary.
  EXPECT_EQ(StepsPerFrame(12, 1), (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(StepsPerFrame(6, 0), (std::vector<int>(6, 0)));
  EXPECT_EQ(StepsPerFrame(4, 0.5f), (std::vector<int>{0, 0, 1, 0}));
}

TEST(FrameClockTest, AStepWithinAMicrosecondOfTheAccumulatorRuns) {
  struct Case {
    double seconds;
    bool steps;
  } cases[] = {
      {0.02, true},
      {0.02 - 0.5e-6, true},  // a hair short, inside the tolerance
      {0.02 - 2e-6, false},
  };
  for (const Case& c : cases) {
    FrameClock clock;
    clock.BeginFrame(c.seconds, 1);
    EXPECT_EQ(clock.NextStep(), c.steps) << c.seconds;
    EXPECT_FALSE(clock.NextStep()) << c.seconds;
  }
  EXPECT_TRUE(FrameClock::Reached(1.0 - 0.5e-6, 1.0));
  EXPECT_FALSE(FrameClock::Reached(1.0 - 2e-6, 1.0));
}

TEST(FrameClockTest, AtMostEightStepsAFrameAndTheRestIsDropped) {
  struct Case {
    float timeScale;
    int steps;    // each frame
    int dropped;  // each frame
  } cases[] = {
      {100, 8, 75},  // 1.67 s a frame: 83 steps' worth
      {9.6f, 8, 0},  // 0.16 s a frame: eight steps exactly, nothing over
      {3, 2, 0},     // 0.05 s a frame: under the cap
  };
  for (const Case& c : cases) {
    std::vector<int> dropped;
    std::vector<int> steps = StepsPerFrame(2, c.timeScale, &dropped);
    EXPECT_EQ(steps[0], c.steps) << c.timeScale;
    EXPECT_EQ(dropped, (std::vector<int>{c.dropped, c.dropped})) << c.timeScale;
  }
  // What was dropped is gone: a frame with no game time runs no step after it.
  FrameClock clock;
  clock.BeginFrame(1 / 60.0, 100);
  while (clock.NextStep()) {
  }
  clock.BeginFrame(2 / 60.0, 0);
  EXPECT_FALSE(clock.NextStep());
  EXPECT_EQ(clock.droppedSteps(), 0);
}

TEST(FrameClockTest, RestartedStepsKeepOnlyThisFramesTime) {
  FrameClock clock;
  clock.BeginFrame(0.039, 1);  // one step run, 0.019 s left over
  EXPECT_TRUE(clock.NextStep());
  clock.BeginFrame(0.05, 1);  // 0.011 s more: a step's worth again
  clock.RestartSteps();       // a new scene: only this frame's 0.011 s
  EXPECT_FALSE(clock.NextStep());
  clock.BeginFrame(0.059, 1);  // 0.009 s more: 0.02 s
  EXPECT_TRUE(clock.NextStep());
}

}  // namespace
