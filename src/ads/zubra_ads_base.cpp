// Loading the ads configuration asset, with a fresh asset's values as the fallback.
#include "ads/zubra_ads_base.h"

#include <stdexcept>
#include <string>

#include "platform/log.h"
#include "platform/resources.h"

const Zubra::AdsInfoSetting& ZubraAdsBase::Setting() {
  if (!_setting->has_value()) Init();
  return **_setting;
}

void ZubraAdsBase::SetSetting(const Zubra::AdsInfoSetting& setting) { _setting = setting; }

void ZubraAdsBase::Init() {
  try {
    _setting = fw::Resources::Load<Zubra::AdsInfoSetting>("Zubra/AdsSetting");
  } catch (const std::exception& e) {
    // Boot and the ad manager have no fallback of their own.
    fw::Log::Info(std::string("Error Zubra Setting") + e.what());
    _setting = Zubra::AdsInfoSetting{};
  }
}
