// The win screen's tester row, for development builds only (its object hides
// itself in release builds): four buttons, each stepping one of the effects
// chooser's values to the next one that has something to show and calling the
// chooser's matching operation, with a label showing the value. Main thread.
#pragma once

#include "economy/vfx_controller.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/ui/text.h"

class EffectsTester : public fw::Component {
  FW_COMPONENT(EffectsTester)
 public:
  // Scene fields: chooser and the four labels. Operations: the four steps.
  static void Describe(fw::TypeBuilder<EffectsTester>& t);

  fw::Handle<vfxController> chooser;
  fw::Handle<fw::Text> starImageLabel, starFxLabel, levelLabel, bgFxLabel;

  void Awake() override;
  void Start() override { ShowValues(); }

  // The next style with templates (its first effect when the chosen one is past its end).
  void StepStarImage();
  // The next effect of the chosen style.
  void StepStarFX();
  // 0 to 3 stars; the reveal replays with the new count.
  void StepLevel();
  // The next background effect, 0 (none) included.
  void StepBgFx();

 private:
  void ShowValues();
};
