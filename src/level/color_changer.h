// Decoration for the play button: shows a random sprite of a list on its
// object's image, a new pick every lerpDuration seconds of game time (repeats
// allowed, nothing blended). Main thread.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/render/sprite.h"
#include "platform/routine.h"
#include "platform/ui/image.h"

class ColorChanger : public fw::Component {
  FW_COMPONENT(ColorChanger)
 public:
  static void Describe(fw::TypeBuilder<ColorChanger>& t);

  fw::Handle<fw::Image> currentSprite;    // its own object's image, found at start
  std::vector<fw::SpriteRef> Playbutton;  // the candidates; must not be empty
  int RandomButton = 0;                   // the pick of the current interval
  float lerpDuration = 1;                 // seconds; must be greater than 0

  void Start() override;

 private:
  fw::Routine Change();
};
