// Keeps a watch-an-ad button's interactable state in step with the ad manager's
// rewarded ad, checking every 2 s of scaled game time (so not while an ad freezes the game).
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/ui/button.h"

class RewardedAdsButtonSelfCheck : public fw::Component {
  FW_COMPONENT(RewardedAdsButtonSelfCheck)
 public:
  // Scene field: _adButton (else the button on the same object).
  static void Describe(fw::TypeBuilder<RewardedAdsButtonSelfCheck>& t);

  fw::Handle<fw::Button> _adButton;

  void Start() override;
  // Without a button: the warning "_adButton not detected." every frame.
  void Update() override;

 private:
  static constexpr float _adButtonInteractCheckTimeThreshold = 2.0f;
  // Interactable exactly when a rewarded ad is ready; no manager: unchanged.
  void Check();

  float _adButtonInteractCheckTime = 0;
};
