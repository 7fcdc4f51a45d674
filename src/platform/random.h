// The seeded random generator that serves every random choice (`--seed`), so
// headless runs repeat exactly. Main thread.
#pragma once

#include <cstdint>
#include <random>

namespace fw {

class Random {
 public:
  explicit Random(uint64_t seed) : gen_(seed) {}
  // [min, max) for ints (max exclusive); [min, max] for floats.
  int Range(int min, int max);
  float Range(float min, float max);
  float value() { return Range(0.0f, 1.0f); }

  // On the current engine.
  static int RangeInt(int min, int max);
  static float RangeFloat(float min, float max);

 private:
  std::mt19937_64 gen_;
};

}  // namespace fw
