// The time-based reward button check.
#include "ads/rewarded_ads_button_self_check.h"

#include "ads/base_ads_manager.h"
#include "platform/log.h"
#include "platform/time.h"

// Copies the ad manager's readiness onto a button, once in Start and then at intervals from
// Update, both through Check. The button comes from the scene field or, if that is empty, is
// looked up once in Start.
void RewardedAdsButtonSelfCheck::Describe(fw::TypeBuilder<RewardedAdsButtonSelfCheck>& t) {
  t.Field("_adButton", &RewardedAdsButtonSelfCheck::_adButton);
}

void RewardedAdsButtonSelfCheck::Start() {
  if (!_adButton) _adButton = GetComponent<fw::Button>();
  Check();
}

void RewardedAdsButtonSelfCheck::Update() {
  if (!_adButton) {
    fw::Log::Warning("_adButton not detected.");
    return;
  }
  _adButtonInteractCheckTime += fw::Time::deltaTime();
  if (_adButtonInteractCheckTime > _adButtonInteractCheckTimeThreshold) {
    // Any excess is dropped and the comparison is strict: at 0.5 s a frame, 2.0 does not pass and
    // the check comes at 2.5.
    _adButtonInteractCheckTime = 0;
    Check();
  }
}

void RewardedAdsButtonSelfCheck::Check() {
  BaseAdsManager* ads = BaseAdsManager::INSTANCE->get();
  if (!_adButton || !ads) return;
  _adButton->interactable = ads->RewardedAdsIsReady();
}
