// Overwrites the highest level reached with a configured number when its scene
// starts (testers put one in a scene to open the map at a given progress).
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/prefs.h"

class PrefHandle : public fw::Component {
  FW_COMPONENT(PrefHandle)
 public:
  static void Describe(fw::TypeBuilder<PrefHandle>& t) {
    t.Field("LevelNum", &PrefHandle::LevelNum);
  }

  int LevelNum = 0;  // set in the scene

  void Start() override { fw::Prefs::SetInt("Level", LevelNum); }
};
