// The squat pose a figure takes for each combination of flip kinds.
#include "player/flips.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(Flips, SquatPoseFollowsTheFlipKind) {
  struct Case {
    bool backflip, gainer;
    std::array<float, 4> pose;
  };
  const Case cases[] = {
      {true, false, {70, -80, 20, -40}},
      {false, true, {110, -75, 20, -40}},
      {true, true, {110, -75, 20, -40}},  // both: the gainer wins
      {false, false, {0, 0, 0, 0}},       // neither: no squat at all
  };
  for (const Case& c : cases) {
    Flips f;
    f.backflip = c.backflip;
    f.gainer = c.gainer;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(f.Flip(i), c.pose[i]) << c.backflip << c.gainer << " entry " << i;
  }
}

TEST(Flips, IndexPastTheTableIsASceneError) {
  Flips f;
  f.backflip = true;
  EXPECT_THROW(f.Flip(4), fw::SceneError);
  EXPECT_THROW(Flips::GainerSquat(-1), fw::SceneError);
}

}  // namespace
