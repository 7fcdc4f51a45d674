// The holder of the ads configuration: loads the asset "Zubra/AdsSetting" on
// first use and keeps it for the engine's run. Main thread.
#pragma once

#include <optional>

#include "ads/ads_info_setting.h"
#include "platform/shared.h"

class ZubraAdsBase {
 public:
  // The loaded asset; the first read loads it (Init). The reference holds until
  // the next SetSetting or engine.
  static const Zubra::AdsInfoSetting& Setting();
  static void SetSetting(const Zubra::AdsInfoSetting& setting);
  // Loads the asset. A missing or unreadable one logs "Error Zubra Setting" followed
  // by the error's message and leaves a fresh asset's values in its place.
  static void Init();

 private:
  static inline fw::Shared<std::optional<Zubra::AdsInfoSetting>> _setting{};
};
