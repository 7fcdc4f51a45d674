// The ads configuration asset: ad unit ids, cool-downs and switches, shipped as
// the resource "Zubra/AdsSetting" and read through ZubraAdsBase::Setting().
#pragma once

#include <string>
#include <string_view>

#include "platform/fields.h"

namespace Zubra {

struct AdsInfoSetting {
  static constexpr std::string_view kTypeName = "AdsInfoSetting";
  static void Describe(fw::StructBuilder<AdsInfoSetting>& s);

  std::string bannerId;
  std::string interstitialId;
  std::string rewardId;
  std::string appOpenId;
  float interstitialAdsCd = 30;  // seconds; seeds BaseAdsManager::INTER_ADS
  float forceAdsCd = 60;         // seconds; seeds BaseAdsManager::FORCE_ADS
  bool needAppOpenAdsProtection = false;
  float appOpenAdsProtectionCd = 5;  // seconds
  bool noRewardAd = false;
  bool topBanner = false;
};

}  // namespace Zubra
