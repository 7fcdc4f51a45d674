// The figure's flip kind (back flip or gainer) and the squat pose that goes with it.
#pragma once

#include "platform/fields.h"

class Flips : public fw::Component {
  FW_COMPONENT(Flips)
 public:
  static void Describe(fw::TypeBuilder<Flips>& t);

  bool backflip = false;
  bool gainer = false;

  // Squat pose entry `count`: 0 upper legs, 1 lower legs, 2 feet, 3 shoulders.
  // A figure with both kinds squats like a gainer; one with neither gets 0.
  float Flip(int count) const;
  static float BackflipSquat(int count);
  static float GainerSquat(int count);
};
