// The base of every ad manager: the single live instance, the remotely tuned
// timing values, the pending rewarded request, the time-scale operations, and
// the public ad operations (no-ops here; the concrete manager overrides them).
// Main thread only. The shared values below belong to the current engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ads/ads_info_setting.h"
#include "platform/component.h"
#include "platform/event.h"
#include "platform/handle.h"
#include "platform/shared.h"

class BaseAdsManager : public fw::Component {
  FW_COMPONENT(BaseAdsManager)

 public:
  enum class RewardType : int32_t {
    Null = 0,
    GetMoney = 1,
    DoubleCoins = 2,
    Upgrade = 3,
    GetSkin = 4,
    Revive = 5,
    SkinProgress = 6,
    Test = 7,
  };

  static void Describe(fw::TypeBuilder<BaseAdsManager>&) {}

  // The one live ad manager; empty once its object is destroyed.
  static inline fw::Shared<fw::Handle<BaseAdsManager>> INSTANCE{};
  static inline fw::Shared<float> INTER_ADS{30.0f};  // seconds between normal interstitials
  static inline fw::Shared<int> START_ADS_LV{3};     // only handed out by ReturnADStartLvl
  static inline fw::Shared<float> AFK_ADS{20.0f};    // idle limit, seconds
  static inline fw::Shared<float> FORCE_ADS{60.0f};  // forced interstitial period, seconds
  static inline fw::Shared<RewardType> rewardType{RewardType::Null};

  Zubra::AdsInfoSetting AdsInfoSetting;
  float originTimeScale = 1;             // restored after every full-screen ad
  std::function<void()> rewardCallback;  // runs when the pending rewarded ad pays out
  fw::Event<> onCloseInterstitial;       // raised each time an interstitial closes

  virtual std::string GaSdkName();
  // A second manager destroys itself; the first claims INSTANCE, reads the
  // configuration and remote values, starts the SDK and survives scene changes.
  void Awake() override;
  void Start() override;  // records originTimeScale
  virtual void InitSDK() {}
  virtual void ShowInterstitial() {}
  virtual int ReturnADStartLvl();
  virtual void PlayerRewardAds() {}
  virtual bool RewardedAdsIsReady() { return false; }
  virtual void NotShowOpenAd() {}
  virtual void ShowNormalInterstitial() {}
  virtual void ShowInterstitialDirectly() {}
  virtual void ShowForceInterstitial() {}
  virtual void StopForceInterstitial() {}
  virtual void HideBanner() {}
  virtual void ShowBanner() {}

  // Stores the request (type and payout callback), then asks for the ad.
  void ShowRewardAds(RewardType rType, std::function<void()> p);
  // The placement text of the pending request's reward type ("" for none).
  std::string GetGAPlacementByRewardType() const;
  // The enumeration member's name; a value outside it gives its number.
  static std::string RewardTypeName(RewardType type);
  void StopTime();   // time scale 0, audio paused
  void ResetTime();  // time scale back to originTimeScale, audio resumed
  void OnApplicationPauseOnAds(bool isPaused);

  // Reads "INTER_ADS", "START_ADS_LV", "AFK_ADS" and "FORCE_ADS" from the remote
  // configuration; a value that is not a number of the expected kind keeps the old one.
  static void MyOnRemoteConfigsUpdateFunction();
};
