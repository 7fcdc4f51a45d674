// The frame-based reward button check.
#include "ads/reward_ready.h"

#include "ads/base_ads_manager.h"
#include "platform/errors.h"
#include "platform/ui/button.h"

namespace {

fw::Button& ButtonOf(const fw::Component& c) {
  auto* button = c.GetComponent<fw::Button>();
  if (!button) throw fw::SceneError("RewardReady needs a Button on its object");
  return *button;
}

}  // namespace

void RewardReady::Start() { ButtonOf(*this).interactable = false; }

void RewardReady::Update() {
  if (count < 90) {
    ++count;
    return;
  }
  count = 0;
  // No manager: the button stays as it is.
  if (BaseAdsManager* ads = BaseAdsManager::INSTANCE->get())
    ButtonOf(*this).interactable = ads->RewardedAdsIsReady();
}
