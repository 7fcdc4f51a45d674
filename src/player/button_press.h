// The press animation of a screen button: its image grows toward 1.2 times its
// size while the button is held and shrinks back on release. Main thread.
#pragma once

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/math.h"

class ButtonPress : public fw::Component {
  FW_COMPONENT(ButtonPress)
 public:
  // Scene field: buttonImage.
  static void Describe(fw::TypeBuilder<ButtonPress>& t);

  static constexpr float kPressedScale = 1.2f;
  static constexpr float kApproachRate = 20;  // share of the gap closed per second of frame time

  fw::Handle<fw::Transform> buttonImage;  // the image that is scaled
  fw::Vec3 start;                         // its local scale when the component started
  fw::Vec3 dest;                          // the scale it moves toward

  void Start() override;
  // Closes a share of the gap each frame; a frame of 0.05 s or more reaches it.
  void Update() override;
  void OnPointerDown(const fw::PointerEvent&) override { dest = start * kPressedScale; }
  void OnPointerUp(const fw::PointerEvent&) override { dest = start; }
};
