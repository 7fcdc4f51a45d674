// The random stream that visual effects (particles, camera shake) draw from: seeded
// from the run's seed but apart from the game's generator, so an effect never
// changes what the game draws next. One per engine; main thread only.
#pragma once

#include "platform/random.h"

namespace fw {

Random& EffectsRandom();

}  // namespace fw
