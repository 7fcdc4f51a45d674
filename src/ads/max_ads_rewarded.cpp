// Rewarded ads: loading with the shared back-off, showing on request, the
// freeze while one is up, and the payout through the main-thread queue.
#include "ads/ad_events.h"
#include "ads/max_ads_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/log.h"
#include "platform/text_format.h"

// Drives a cycle of load, show, pay and reload on the single ad unit rewardedAppId.
// InitializeRewardedAds attaches the SDK handlers before the first load, and from then on those
// handlers keep the cycle going: a failed load schedules another, and an ad that was hidden or
// could not be displayed is replaced by a new load. The field rewardType describes the current
// request; the analytics events and the payout both read it, and ProcessGetReward clears it.
void MAXAdsManager::PlayerRewardAds() {
  // The stop comes before the possible restart below; the other way round it could cancel a
  // countdown that had just begun.
  if (crunning) StopForceInterstitialByReward();
  // A wanted forced countdown starts again from 0 with every rewarded request.
  if (resetforce) ShowForceInterstitial();
  // Without a ready ad nothing is shown and the request is not kept: OnRewardedLoaded only resets
  // the retry count.
  if (RewardedAdsIsReady()) fw::AdSdk::Current().ShowRewardedAd(rewardedAppId);
  std::string type = RewardTypeName(rewardType);
  fw::Log::Info(std::string("Reward is Loaded? :") + fw::FormatBool(RewardedAdsIsReady()) + " " +
                type);
  fw::Log::Info(std::string("Show reward ads success!") + type);
}

bool MAXAdsManager::RewardedAdsIsReady() {
  fw::Log::Info(std::string("Reward PlacementId:") + rewardedAppId);
  return fw::AdSdk::Current().IsRewardedAdReady(rewardedAppId);
}

void MAXAdsManager::InitializeRewardedAds() {
  auto& unit = fw::AdSdk::Current().rewarded;
  unit.loaded.Add(this, &MAXAdsManager::OnRewardedLoaded);
  unit.loadFailed.Add(this, &MAXAdsManager::OnRewardedLoadFailed);
  unit.displayed.Add(this, &MAXAdsManager::OnRewardedDisplayed);
  unit.clicked.Add(this, &MAXAdsManager::OnRewardedClicked);
  unit.revenuePaid.Add(this, &MAXAdsManager::OnRewardedRevenuePaid);
  unit.hidden.Add(this, &MAXAdsManager::OnRewardedHidden);
  unit.displayFailed.Add(this, &MAXAdsManager::OnRewardedDisplayFailed);
  unit.rewardReceived.Add(this, &MAXAdsManager::OnRewardedReceived);
  LoadRewardedAd();
}

void MAXAdsManager::LoadRewardedAd() { fw::AdSdk::Current().LoadRewardedAd(rewardedAppId); }

// By the time rewardCallback runs, rewardType has already been cleared, so the callback cannot
// count on that field to learn the reward. A Null reward queues nothing but still resets the
// interstitial timer.
void MAXAdsManager::ProcessGetReward(RewardType reward) {
  // Never inside the SDK's notice: the callback runs in the queue's next pass.
  if (reward != RewardType::Null) fw::AnalyticsSdk::Current().RunOnMainThread(rewardCallback);
  rewardType = RewardType::Null;  // a second notice for this request pays nothing
  _loopInterstitialTimer = 0;     // a rewarded ad counts as an interstitial
}

// The flag goes down together with the coroutine because PlayerRewardAds tests crunning to decide
// whether there is a countdown to stop.
void MAXAdsManager::StopForceInterstitialByReward() {
  crunning = false;
  StopCoroutine(forceInter);
  ShowCountdownPanel(false);
}

void MAXAdsManager::OnRewardedLoaded(const std::string&, const fw::AdInfo&) { retryAttempt = 0; }

void MAXAdsManager::OnRewardedLoadFailed(const std::string&, const fw::AdErrorInfo&) {
  // Counted before the delay is worked out: from 0, the first failure waits RetryDelay(1) and the
  // next RetryDelay(2).
  ++retryAttempt;
  Invoke(&MAXAdsManager::LoadRewardedAd, RetryDelay(retryAttempt));
}

void MAXAdsManager::OnRewardedDisplayed(const std::string&, const fw::AdInfo&) {
  // The freeze begins with the displayed notice, not with the request, and OnRewardedHidden lifts
  // it.
  StopTime();
  SendAdEvent(fw::AdAction::Show, fw::AdType::RewardedVideo, GaSdkName(),
              GetGAPlacementByRewardType());
}

void MAXAdsManager::OnRewardedDisplayFailed(const std::string&, const fw::AdErrorInfo&,
                                            const fw::AdInfo&) {
  SendAdEvent(fw::AdAction::FailedShow, fw::AdType::RewardedVideo, GaSdkName(),
              GetGAPlacementByRewardType());
  // Asked for at once, without RetryDelay, and retryAttempt is left alone: only failed loads back
  // off.
  LoadRewardedAd();
}

void MAXAdsManager::OnRewardedClicked(const std::string&, const fw::AdInfo&) {
  SendAdEvent(fw::AdAction::Clicked, fw::AdType::RewardedVideo, GaSdkName(),
              GetGAPlacementByRewardType());
}

void MAXAdsManager::OnRewardedRevenuePaid(const std::string&, const fw::AdInfo&) {}

void MAXAdsManager::OnRewardedHidden(const std::string&, const fw::AdInfo&) {
  ResetTime();
  LoadRewardedAd();
}

void MAXAdsManager::OnRewardedReceived(const std::string&, const fw::AdReward&, const fw::AdInfo&) {
  ProcessGetReward(rewardType);
}
