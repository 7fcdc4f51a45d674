// How the action button shows whether presses count: dimmed until the level
// play controller allows presses, then back to its own colour after a short
// bright pulse; a press the figure's rules ignore flashes it grey for a
// moment. Colour only: the press animation owns the scale. Main thread.
#pragma once

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ui/image.h"

class ActionButtonLook : public fw::Component {
  FW_COMPONENT(ActionButtonLook)
 public:
  // Scene field: buttonImage.
  static void Describe(fw::TypeBuilder<ActionButtonLook>& t);

  static constexpr float kDimmed = 0.55f;         // brightness of the dimmed colour
  static constexpr float kPulseSeconds = 0.35f;   // real time
  static constexpr float kRefusedSeconds = 0.3f;  // real time
  static constexpr fw::Color kGrey{0.62f, 0.64f, 0.67f, 1};

  fw::Handle<fw::Image> buttonImage;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void Refuse() { refused_ = kRefusedSeconds; }

 private:
  fw::Color own_;
  bool ready_ = false;
  float pulse_ = 0;    // seconds of the bright pulse left
  float refused_ = 0;  // seconds of the grey flash left
};
