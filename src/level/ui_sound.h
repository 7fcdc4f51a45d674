// The click of a screen button, for scenes whose buttons' own operations play
// none: bound before them in the scene. The sound manager's mute applies.
#pragma once

#include "platform/fields.h"

class UiSound : public fw::Component {
  FW_COMPONENT(UiSound)
 public:
  static void Describe(fw::TypeBuilder<UiSound>& t);
  void Click();
};
