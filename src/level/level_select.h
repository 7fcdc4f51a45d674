// The lock flag of one level button on the level map. Every button starts locked
// when it is created; the map unlocks the reached ones when it starts.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"

class LevelSelect : public fw::Component {
  FW_COMPONENT(LevelSelect)
 public:
  static void Describe(fw::TypeBuilder<LevelSelect>& t) { t.Field("locked", &LevelSelect::locked); }

  bool locked = true;

  void Awake() override { locked = true; }
};
