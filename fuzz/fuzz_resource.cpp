// Typed resources on any bytes, through the ads configuration asset: a setting
// read field by field, or one DataError naming file and field.
#include <cmath>

#include "ads/ads_info_setting.h"
#include "fuzz_support.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fw;
  fuzz::Setup();
  const std::filesystem::path assets = fuzz::Scratch() / "assets";
  fuzz::WriteFile(assets / "resources/Zubra/AdsSetting.json", fuzz::Bytes(data, size));
  static Engine engine([&] {
    EngineConfig c;
    c.assets = assets;
    return c;
  }());
  try {
    Zubra::AdsInfoSetting s = Resources::Load<Zubra::AdsInfoSetting>("Zubra/AdsSetting");
    // Every number a setting holds is one a caller can use.
    if (!std::isfinite(s.appOpenAdsProtectionCd) || s.appOpenAdsProtectionCd < 0) __builtin_trap();
  } catch (const DataError&) {
  }
  return 0;
}
