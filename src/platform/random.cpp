// The seeded generator's mappings onto ranges. The engine's raw sequence is fixed
// by the standard; the mappings are our own, so every standard library gives the
// same values for a seed (std distributions differ between libraries).
#include "platform/random.h"

#include "platform/engine.h"

namespace fw {

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejecting the lowest 2^64 mod span raw values leaves a whole number of
  // copies of [0, span), so the modulo is unbiased.
  uint64_t threshold = (0 - span) % span;
  uint64_t raw = gen_();
  while (raw < threshold) raw = gen_();
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(raw % span));
}

float Random::Range(float min, float max) {
  constexpr uint64_t kSteps = (uint64_t{1} << 24) - 1;  // a float's precision, both ends included
  double unit = static_cast<double>(gen_() >> 40) / kSteps;
  // In double, then rounded once: the result stays between the two ends.
  return static_cast<float>(min + (static_cast<double>(max) - min) * unit);
}

int Random::RangeInt(int min, int max) { return Engine::Current().random().Range(min, max); }

float Random::RangeFloat(float min, float max) {
  return Engine::Current().random().Range(min, max);
}

}  // namespace fw
