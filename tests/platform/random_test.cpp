// The seeded generator: ranges, ends, and values fixed for a seed on every
// standard library (traces of headless runs depend on them).
#include "platform/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

TEST(RandomTest, IntRangeExcludesMaxAndCoversTheRest) {
  fw::Random random(1);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) {
    int v = random.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(random.Range(4, 4), 4);  // empty range: min
  EXPECT_EQ(random.Range(9, 4), 9);
  for (int i = 0; i < 100; ++i) {  // the widest span does not overflow
    int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
  fw::Random random(7);
  struct Case {
    float min, max;
  };
  for (Case c : {Case{0, 1}, Case{-0.1f, 1e8f}, Case{5, 2}, Case{3, 3}}) {
    float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    for (int i = 0; i < 1000; ++i) {
      float v = random.Range(c.min, c.max);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
    }
  }
}

TEST(RandomTest, SeedFixesTheSequence) {
  fw::Random a(1), b(1), c(2);
  int differ = 0;
  for (int i = 0; i < 20; ++i) {
    int va = a.Range(0, 1000);
    EXPECT_EQ(va, b.Range(0, 1000));
    differ += va != c.Range(0, 1000);
  }
  EXPECT_GT(differ, 0);
  // Pinned values for seed 1: a change here changes every recorded run.
  fw::Random pinned(1);
  std::vector<int> ints;
  for (int i = 0; i < 5; ++i) ints.push_back(pinned.Range(0, 100));
  float f = pinned.Range(0.0f, 1.0f);
  EXPECT_EQ(ints, (std::vector<int>{28, 62, 30, 46, 84}));
  EXPECT_EQ(f, 0x1.d29d86p-1f);
}

}  // namespace
