// The star reveal's countdown.
#include "economy/star_fx_controller.h"

#include <string>

#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/time.h"

namespace {

constexpr int kRevealedStars = 3;  // Reset hides exactly these
constexpr const char* kReplayKey = "down";

}  // namespace

void starFxController::Describe(fw::TypeBuilder<starFxController>& t) {
  t.Field("starFX", &starFxController::starFX)
      .Field("delay", &starFxController::delay)
      .Field("ea", &starFxController::ea)
      .Field("currentEa", &starFxController::currentEa)
      .Field("currentDelay", &starFxController::currentDelay)
      .Field("isEnd", &starFxController::isEnd)
      .Operation("Reset", &starFxController::Reset);
}

void starFxController::Start() {
  // Read once here. Reset does not read it again, so a replay uses whatever ea holds by then,
  // including a count set from outside.
  ea = fw::Prefs::GetInt("Stars", 0);
  Reset();
}

void starFxController::Reset() {
  if (starFX.size() < kRevealedStars)
    throw fw::SceneError("the star reveal needs at least " + std::to_string(kRevealedStars) +
                         " star objects");
  for (int i = 0; i < kRevealedStars; ++i) starFX[static_cast<size_t>(i)]->SetActive(false);
  currentEa = 0;
  isEnd = false;
  currentDelay = delay;
}

void starFxController::Update() {
  if (!isEnd) Step();
  // Checked outside the isEnd test so that a finished reveal can be replayed, and after Step so
  // that a restart overrides a star shown in the same frame.
  if (fw::Input::GetKeyDown(kReplayKey)) Reset();
}

void starFxController::Step() {
  currentDelay -= fw::Time::deltaTime();
  if (currentDelay > 0) return;
  // The end takes a countdown of its own: with ea = 2, the first two steps show objects 0 and 1
  // and the third sets isEnd.
  if (currentEa >= ea) {  // also ends at once on a negative stored count
    isEnd = true;
    currentEa = 0;
    currentDelay = delay;
    return;
  }
  // Starts from the full delay and drops any overshoot, so a long frame reveals one star at most.
  currentDelay = delay;
  // More stars than objects: the steps without an object show nothing.
  if (currentEa >= 0 && static_cast<size_t>(currentEa) < starFX.size())
    starFX[static_cast<size_t>(currentEa)]->SetActive(true);
  ++currentEa;
}
