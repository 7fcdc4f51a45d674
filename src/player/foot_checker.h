// The target zone's trigger: samples the legs inside it at most every 2 s of
// game time, and the second accepted sample wins the level. Main thread,
// physics notices.
#pragma once

#include "platform/fields.h"

class FootChecker : public fw::Component {
  FW_COMPONENT(FootChecker)
 public:
  static void Describe(fw::TypeBuilder<FootChecker>& t);

  float SavedTime = 0;  // game time of the last accepted sample
  float DelayTime = 2;  // minimum spacing of samples, seconds
  int counter = 0;      // accepted samples
  bool completed = false;

  void OnTriggerStay(fw::Collider& other) override;
  void IncreaseLevel();
};
