// The effects' own stream, created on first use from the engine's seed.
#include "platform/render/effects_random.h"

#include <memory>

#include "platform/engine.h"
#include "platform/shared.h"

namespace fw {

namespace {
// A fixed offset keeps the effects' sequence apart from the game's for the same seed.
constexpr uint64_t kStreamOffset = 0x9E3779B97F4A7C15ull;
Shared<std::shared_ptr<Random>> gStream{};
}  // namespace

Random& EffectsRandom() {
  std::shared_ptr<Random>& r = *gStream;
  if (!r) r = std::make_shared<Random>(Engine::Current().config().seed ^ kStreamOffset);
  return *r;
}

}  // namespace fw
