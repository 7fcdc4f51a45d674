// Field declarations of the ads configuration asset, in declaration order.
#include "ads/ads_info_setting.h"

namespace Zubra {

// Ties each field name of the ads settings asset to the struct member it fills. The names are the
// asset's keys, so renaming one here means changing the asset too. The three cool-downs, in
// seconds, carry a lower limit of 0.
void AdsInfoSetting::Describe(fw::StructBuilder<AdsInfoSetting>& s) {
  s.Field("bannerId", &AdsInfoSetting::bannerId)
      .Field("interstitialId", &AdsInfoSetting::interstitialId)
      .Field("rewardId", &AdsInfoSetting::rewardId)
      .Field("appOpenId", &AdsInfoSetting::appOpenId)
      .Field("interstitialAdsCd", &AdsInfoSetting::interstitialAdsCd, fw::Limits::AtLeast(0))
      .Field("forceAdsCd", &AdsInfoSetting::forceAdsCd, fw::Limits::AtLeast(0))
      .Field("needAppOpenAdsProtection", &AdsInfoSetting::needAppOpenAdsProtection)
      .Field("appOpenAdsProtectionCd", &AdsInfoSetting::appOpenAdsProtectionCd,
             fw::Limits::AtLeast(0))
      .Field("noRewardAd", &AdsInfoSetting::noRewardAd)
      .Field("topBanner", &AdsInfoSetting::topBanner);
}

}  // namespace Zubra
