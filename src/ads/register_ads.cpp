// Registers the advertising layer's component types.
#include "ads/banner.h"
#include "ads/base_ads_manager.h"
#include "ads/debug_manager.h"
#include "ads/max_ads_manager.h"
#include "ads/reward_ready.h"
#include "ads/rewarded_ads_button_self_check.h"
#include "platform/fields.h"

// Adds the ad managers, the banner, both reward-button checks (one timed, one counting frames) and
// the debug manager to the caller's registry.
void RegisterAdsComponents(fw::ComponentRegistry& r) {
  r.Add<BaseAdsManager>();
  r.Add<MAXAdsManager>();
  r.Add<Banner>();
  r.Add<RewardedAdsButtonSelfCheck>();
  r.Add<RewardReady>();
  r.Add<DebugManager>();
}
