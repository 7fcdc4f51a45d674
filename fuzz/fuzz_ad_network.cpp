// The local ad network's settings file on any bytes: settings over the
// defaults, each bad field one engine error keeping its default.
#include <cmath>

#include "fuzz_support.h"
#include "platform/ads/ad_network_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fw;
  fuzz::Setup();
  const std::filesystem::path file = fuzz::Scratch() / "ad-network.json";
  fuzz::WriteFile(file, fuzz::Bytes(data, size));
  AdNetworkSettings s = ReadAdNetworkSettings(file);
  for (const AdUnitSettings& u : s.units)
    if (!std::isfinite(u.latency) || !std::isfinite(u.duration)) __builtin_trap();
  return 0;
}
