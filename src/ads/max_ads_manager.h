// The ad manager over the mediation SDK: one interstitial and one rewarded ad
// kept loaded (failed loads retried after 2, 4, 8 ... 64 s of scaled game time,
// one counter for both), the game frozen while a full-screen ad is up, the
// interval and idle timers, the forced countdown with its overlay, the banner
// shown 5 s after every scene load, and the app-open ad at start-up and on
// every return to the app. Main thread: SDK notices arrive there.
#pragma once

#include <functional>
#include <string>

#include "ads/base_ads_manager.h"
#include "platform/ads/ad_sdk.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class MAXAdsManager : public BaseAdsManager {
  FW_COMPONENT(MAXAdsManager)
 public:
  // Scene fields: the SDK key (secret: it loads from scene data but never shows),
  // the ad unit ids (empty: the configuration's); the flags and timers below are
  // declared too, so testers can watch them.
  static void Describe(fw::TypeBuilder<MAXAdsManager>& t);

  std::string SDK_KEY_STR;  // the build's mediation key unless scene data replaces it
  std::string openScreenAppId;
  std::string interstitialAdsAppId;
  std::string bannerAppid;
  std::string rewardedAppId;
  bool canOpenAd = true;   // an app-open ad may be shown now
  bool appopened = false;  // the start-up window is over
  bool noBanner = true;    // true while the banner is wanted
  bool _startLoopInterstitialAds = false;
  float LoopInterstitialCD = 0;
  float _loopInterstitialTimer = 0;  // scaled seconds since the last interstitial request
  bool _startTouchInterstitialAds = false;
  float _touchInterstitialTimer = 0;
  int retryAttempt = 0;     // consecutive failed loads, interstitial and rewarded
  bool crunning = false;    // a forced countdown runs
  bool resetforce = false;  // the forced countdown is wanted (until StopForceInterstitial)
  fw::RoutineId forceInter = 0;
  fw::Handle<fw::GameObject> countDown;  // the overlay's panel

  MAXAdsManager();

  std::string GaSdkName() override;  // "applovin"
  // Records the time scale, starts the impression listener, finds the overlay.
  void Start() override;
  void Update() override;  // the interval timer
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // Start-up.
  void InitSDK() override;
  void SetAdsId();

  // Interstitials.
  void InitializeInterstitialAds();
  void LoadInterstitial();
  void ShowInterstitial() override;
  void ShowNormalInterstitial() override;
  void ShowInterstitialDirectly() override;
  void StartLoopInterstitial();
  void ResetLoopInterstitial();
  void ProcessLoopInterstitial();
  void StartTouchInterstitial();
  void ResetTouchInterstitial();
  void ProcessTouchInterstitial();
  void ShowForceInterstitial() override;
  void StopForceInterstitial() override;
  void GetCountDown();

  // Rewarded ads.
  void PlayerRewardAds() override;
  bool RewardedAdsIsReady() override;
  void InitializeRewardedAds();
  void LoadRewardedAd();
  void ProcessGetReward(RewardType reward);
  void StopForceInterstitialByReward();

  // Banner and app-open ads.
  void InitializeBannerAds();
  void ShowBanner() override;
  void HideBanner() override;
  void InitialOpenAppAds();
  void ShowAdIfReady();
  void NotShowOpenAd() override;

  // The connectivity probe: a HEAD request to the build's probe address, then
  // `syncResult(true)` exactly for a 200 answer within 5 s.
  fw::Routine CheckInternetConnection(std::function<void(bool)> syncResult);

  // 2^min(6, attempt) seconds: the wait before the next load after `attempt` failures.
  static float RetryDelay(int attempt);

 private:
  void OnSdkInitialized(const fw::AdSdkConfiguration& config);
  // Every unit's revenue notice, handed to the analytics SDK's impression listener.
  void OnImpression(const std::string& id, const fw::AdInfo& info);
  void OnSceneLoaded(const std::string& scene);
  void ShowBannerAfterSceneLoad();

  void OnInterstitialLoaded(const std::string& id, const fw::AdInfo& info);
  void OnInterstitialLoadFailed(const std::string& id, const fw::AdErrorInfo& error);
  void OnInterstitialDisplayed(const std::string& id, const fw::AdInfo& info);
  void OnInterstitialClicked(const std::string& id, const fw::AdInfo& info);
  void OnInterstitialHidden(const std::string& id, const fw::AdInfo& info);
  void OnInterstitialDisplayFailed(const std::string& id, const fw::AdErrorInfo& error,
                                   const fw::AdInfo& info);

  void OnRewardedLoaded(const std::string& id, const fw::AdInfo& info);
  void OnRewardedLoadFailed(const std::string& id, const fw::AdErrorInfo& error);
  void OnRewardedDisplayed(const std::string& id, const fw::AdInfo& info);
  void OnRewardedClicked(const std::string& id, const fw::AdInfo& info);
  void OnRewardedRevenuePaid(const std::string& id, const fw::AdInfo& info);
  void OnRewardedHidden(const std::string& id, const fw::AdInfo& info);
  void OnRewardedDisplayFailed(const std::string& id, const fw::AdErrorInfo& error,
                               const fw::AdInfo& info);
  void OnRewardedReceived(const std::string& id, const fw::AdReward& reward,
                          const fw::AdInfo& info);

  void OnBannerLoaded(const std::string& id, const fw::AdInfo& info);
  void OnBannerLoadFailed(const std::string& id, const fw::AdErrorInfo& error);
  void OnBannerClicked(const std::string& id, const fw::AdInfo& info);
  void OnBannerRevenuePaid(const std::string& id, const fw::AdInfo& info);
  void OnBannerExpanded(const std::string&, const fw::AdInfo&) {}
  void OnBannerCollapsed(const std::string&, const fw::AdInfo&) {}

  void OnAppOpenLoaded(const std::string& id, const fw::AdInfo& info);
  void OnAppOpenLoadFailed(const std::string& id, const fw::AdErrorInfo& error);
  void OnAppOpenDisplayed(const std::string& id, const fw::AdInfo& info);
  void OnAppOpenHidden(const std::string& id, const fw::AdInfo& info);

  fw::Routine ForceCountdown();
  void ShowCountdownPanel(bool shown);
  void ShowCountdownSeconds(float remaining);

  bool subscribed_ = false;  // the live manager: handlers to remove when it goes
  fw::Handle<fw::Image> countDownFill_;
  fw::Handle<fw::Text> countDownSeconds_;
};
