// Settings of the local ad network (docs/ad-network.md): per unit type the load
// latency, fill rate, failure codes and rates, how long an advert runs, and the
// banner's refresh; a seed for the network's random streams. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ads/ad_sdk.h"

namespace fw {

struct AdUnitSettings {
  double latency = 1;  // s from a load to its notice
  double fill = 1;     // chance that a load fills, 0..1
  int loadErrorCode = 204;
  std::string loadErrorName = "NO_FILL";
  double displayFailRate = 0;  // chance that a show fails, 0..1
  int displayErrorCode = -23;
  std::string displayErrorName = "DISPLAY_FAILED";
  double duration = 5;  // s a full-screen advert runs
  double refresh = 30;  // banner: s between refreshes while shown
};

struct AdNetworkSettings {
  AdNetworkSettings();
  std::optional<uint64_t> seed;         // none: derived from the run's --seed
  std::array<AdUnitSettings, 4> units;  // by AdUnitType
  AdUnitSettings& unit(AdUnitType t) { return units[static_cast<size_t>(t)]; }
  const AdUnitSettings& unit(AdUnitType t) const { return units[static_cast<size_t>(t)]; }
};

// The settings of `file`, over the defaults. A file that cannot be read or parsed,
// and each bad or unknown field, is one engine error naming the file and field;
// what is bad keeps its default.
AdNetworkSettings ReadAdNetworkSettings(const std::filesystem::path& file);

}  // namespace fw
