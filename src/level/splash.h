// The splash screen: shows for a configured time of game time, then opens the menu.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/routine.h"

class Splash : public fw::Component {
  FW_COMPONENT(Splash)
 public:
  static void Describe(fw::TypeBuilder<Splash>& t);

  float Time = 0;  // seconds the splash shows; set in the scene

  void Start() override;

 private:
  fw::Routine OpenMenu();
};
