// Real delta, game time and the capped fixed-step accumulator.
#include "platform/frame_clock.h"

#include <algorithm>

namespace fw {

void FrameClock::BeginFrame(double realSeconds, float timeScale) {
  double realDelta = std::clamp(realSeconds - realTime_, 0.0, kMaxRealDelta);
  realTime_ = std::max(realTime_, realSeconds);
  ++frame_;
  unscaledDeltaTime_ = static_cast<float>(realDelta);
  double gameDelta = realDelta * timeScale;
  deltaTime_ = static_cast<float>(gameDelta);
  gameTime_ += gameDelta;
  accumulator_ += gameDelta;
  steps_ = 0;
  dropped_ = 0;
}

bool FrameClock::NextStep() {
  constexpr double kStep = kFixedStep;
  if (!Reached(accumulator_, kStep)) return false;
  if (steps_ == kMaxStepsPerFrame) {
    // Behind by more than a frame can catch up: drop the rest, as engines do,
    // rather than fall further behind with every frame.
    dropped_ = static_cast<int>((accumulator_ + kTolerance) / kStep);
    accumulator_ = 0;
    return false;
  }
  ++steps_;
  accumulator_ -= kStep;
  return true;
}

}  // namespace fw
