// Keeps the watch-an-ad button on its object in step with the ad manager's
// rewarded ad, checking every 91 frames whatever the time scale.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"

class RewardReady : public fw::Component {
  FW_COMPONENT(RewardReady)
 public:
  static void Describe(fw::TypeBuilder<RewardReady>&) {}

  // The button on the same object starts not interactable (a scene error without one).
  void Start() override;
  void Update() override;

 private:
  int count = 0;  // frames since the last check
};
