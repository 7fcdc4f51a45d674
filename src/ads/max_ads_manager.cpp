// The ad manager's fields, start-up of the mediation SDK and the ad types, and
// the app's pause notice.
#include "ads/max_ads_manager.h"

#include <algorithm>
#include <cmath>

#include "ads/ad_events.h"
#include "platform/ads/sdk_key.h"
#include "platform/analytics/analytics.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text_format.h"

// Joins the manager to the SDK and the app. Start hooks the four revenue events and looks for the
// countdown overlay; InitSDK fills in the ad unit ids, then starts the SDK, whose initialized
// notice sets up the ad types in turn. OnDestroy undoes these subscriptions, so a handler added in
// a start-up method needs its matching line there too. Returning to the app gives the app-open ad
// a new chance.
void MAXAdsManager::Describe(fw::TypeBuilder<MAXAdsManager>& t) {
  t.Inherit<BaseAdsManager>()
      .SecretField("SDK_KEY_STR", &MAXAdsManager::SDK_KEY_STR)
      .Field("openScreenAppId", &MAXAdsManager::openScreenAppId)
      .Field("interstitialAdsAppId", &MAXAdsManager::interstitialAdsAppId)
      .Field("bannerAppid", &MAXAdsManager::bannerAppid)
      .Field("rewardedAppId", &MAXAdsManager::rewardedAppId)
      .Field("canOpenAd", &MAXAdsManager::canOpenAd)
      .Field("appopened", &MAXAdsManager::appopened)
      .Field("noBanner", &MAXAdsManager::noBanner)
      .Field("_startLoopInterstitialAds", &MAXAdsManager::_startLoopInterstitialAds)
      .Field("LoopInterstitialCD", &MAXAdsManager::LoopInterstitialCD)
      .Field("_loopInterstitialTimer", &MAXAdsManager::_loopInterstitialTimer)
      .Field("_startTouchInterstitialAds", &MAXAdsManager::_startTouchInterstitialAds)
      .Field("_touchInterstitialTimer", &MAXAdsManager::_touchInterstitialTimer)
      .Field("retryAttempt", &MAXAdsManager::retryAttempt)
      .Field("crunning", &MAXAdsManager::crunning)
      .Field("resetforce", &MAXAdsManager::resetforce);
}

MAXAdsManager::MAXAdsManager() : SDK_KEY_STR(std::string(fw::BuildAdSdkKey())) {}

std::string MAXAdsManager::GaSdkName() { return "applovin"; }

// Powers of two: attempt 1 gives 2 s, 3 gives 8 s. The clamp holds 6 and above at 64 s, however
// long loads keep failing, and turns 0 or less into 1 s.
float MAXAdsManager::RetryDelay(int attempt) { return std::ldexp(1.0f, std::clamp(attempt, 0, 6)); }

void MAXAdsManager::Start() {
  BaseAdsManager::Start();
  fw::AnalyticsSdk::Current().StartImpressionListener();
  fw::AdSdk& sdk = fw::AdSdk::Current();
  // Pointers, so that Add reaches the SDK's own events; OnDestroy walks the same four.
  for (auto* revenue : {&sdk.interstitial.revenuePaid, &sdk.rewarded.revenuePaid,
                        &sdk.appOpen.revenuePaid, &sdk.banner.revenuePaid})
    revenue->Add(this, &MAXAdsManager::OnImpression);
  GetCountDown();
}

void MAXAdsManager::OnImpression(const std::string& id, const fw::AdInfo& info) {
  fw::AnalyticsSdk::Current().RecordImpression(
      GaSdkName(),
      {info.networkName, id, fw::AdUnitTypeName(info.type), info.placement, info.revenue});
}

void MAXAdsManager::Update() { ProcessLoopInterstitial(); }

void MAXAdsManager::OnDestroy() {
  // The SDK and the engine outlive the manager: no notice may reach it afterwards.
  if (!subscribed_) return;  // a copy that removed itself
  fw::AdSdk& sdk = fw::AdSdk::Current();
  // Needed when the manager goes before the SDK has finished starting; after that OnSdkInitialized
  // has already removed it.
  sdk.initialized.Remove(this, &MAXAdsManager::OnSdkInitialized);
  for (auto* revenue : {&sdk.interstitial.revenuePaid, &sdk.rewarded.revenuePaid,
                        &sdk.appOpen.revenuePaid, &sdk.banner.revenuePaid})
    revenue->Remove(this, &MAXAdsManager::OnImpression);
  auto& i = sdk.interstitial;
  i.loaded.Remove(this, &MAXAdsManager::OnInterstitialLoaded);
  i.loadFailed.Remove(this, &MAXAdsManager::OnInterstitialLoadFailed);
  i.displayed.Remove(this, &MAXAdsManager::OnInterstitialDisplayed);
  i.clicked.Remove(this, &MAXAdsManager::OnInterstitialClicked);
  i.hidden.Remove(this, &MAXAdsManager::OnInterstitialHidden);
  i.displayFailed.Remove(this, &MAXAdsManager::OnInterstitialDisplayFailed);
  // These are removed even under noRewardAd, when start-up skips InitializeRewardedAds.
  auto& r = sdk.rewarded;
  r.loaded.Remove(this, &MAXAdsManager::OnRewardedLoaded);
  r.loadFailed.Remove(this, &MAXAdsManager::OnRewardedLoadFailed);
  r.displayed.Remove(this, &MAXAdsManager::OnRewardedDisplayed);
  r.clicked.Remove(this, &MAXAdsManager::OnRewardedClicked);
  r.revenuePaid.Remove(this, &MAXAdsManager::OnRewardedRevenuePaid);
  r.hidden.Remove(this, &MAXAdsManager::OnRewardedHidden);
  r.displayFailed.Remove(this, &MAXAdsManager::OnRewardedDisplayFailed);
  r.rewardReceived.Remove(this, &MAXAdsManager::OnRewardedReceived);
  auto& b = sdk.banner;
  b.loaded.Remove(this, &MAXAdsManager::OnBannerLoaded);
  b.loadFailed.Remove(this, &MAXAdsManager::OnBannerLoadFailed);
  b.clicked.Remove(this, &MAXAdsManager::OnBannerClicked);
  b.revenuePaid.Remove(this, &MAXAdsManager::OnBannerRevenuePaid);
  b.expanded.Remove(this, &MAXAdsManager::OnBannerExpanded);
  b.collapsed.Remove(this, &MAXAdsManager::OnBannerCollapsed);
  auto& o = sdk.appOpen;
  o.loaded.Remove(this, &MAXAdsManager::OnAppOpenLoaded);
  o.loadFailed.Remove(this, &MAXAdsManager::OnAppOpenLoadFailed);
  o.hidden.Remove(this, &MAXAdsManager::OnAppOpenHidden);
  o.displayed.Remove(this, &MAXAdsManager::OnAppOpenDisplayed);
  gameObject().engine().sceneLoaded.Remove(this, &MAXAdsManager::OnSceneLoaded);
}

void MAXAdsManager::InitSDK() {
  SetAdsId();
  fw::AdSdk& sdk = fw::AdSdk::Current();
  // Set before the early return because Start hooks the revenue events whether or not the SDK was
  // already running, and OnDestroy removes nothing without this flag.
  subscribed_ = true;
  if (sdk.IsInitialized()) return;
  // The handler goes in before InitializeSdk so that the notice finds it in place.
  sdk.initialized.Add(this, &MAXAdsManager::OnSdkInitialized);
  sdk.SetSdkKey(SDK_KEY_STR);
  sdk.InitializeSdk();
}

void MAXAdsManager::SetAdsId() {
  auto fill = [](std::string& id, const std::string& fromSetting) {
    // An id from scene data wins; the configuration fills only an empty one. This has to precede
    // the set-up of the ad types, whose first loads use these ids.
    if (id.empty()) id = fromSetting;
  };
  fill(openScreenAppId, AdsInfoSetting.appOpenId);
  fill(interstitialAdsAppId, AdsInfoSetting.interstitialId);
  fill(bannerAppid, AdsInfoSetting.bannerId);
  fill(rewardedAppId, AdsInfoSetting.rewardId);
}

void MAXAdsManager::OnSdkInitialized(const fw::AdSdkConfiguration&) {
  // Once: the ad types are set up a single time.
  fw::AdSdk::Current().initialized.Remove(this, &MAXAdsManager::OnSdkInitialized);
  fw::Log::Info(GaSdkName() + " SDK Init Success!");
  InitialOpenAppAds();
  InitializeInterstitialAds();
  // The interval counts from here, so time spent on SDK start-up does not shorten the first wait.
  _startLoopInterstitialAds = true;
  _loopInterstitialTimer = 0;
  if (!AdsInfoSetting.noRewardAd) InitializeRewardedAds();
  InitializeBannerAds();
}

void MAXAdsManager::OnApplicationPause(bool paused) {
  if (paused || !appopened) return;
  fw::Log::Info("App Open Show1111");
  // ShowAdIfReady clears canOpenAd whether or not an ad was ready, so each return gives one
  // chance. An ad that finishes loading later finds the flag false and waits for the next return.
  canOpenAd = true;
  ShowAdIfReady();
  fw::Log::Info(fw::FormatBool(paused));
}
