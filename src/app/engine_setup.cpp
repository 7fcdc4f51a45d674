// Engine configuration and start-up flags shared by the desktop and headless runners.
#include "app/engine_setup.h"

#include <fmt/format.h>

#include "platform/app_info.h"
#include "platform/errors.h"
#include "platform/prefs_store.h"

namespace fw::app {

void CheckClock(const Options& o) {
  if (!AppInfo::ParseLocalDateTime(o.clock))
    throw UsageError(fmt::format(
        "--clock expects YYYY-MM-DDTHH:MM:SS in the years 1970 to 9999, a time that exists in "
        "zone {}; got \"{}\"",
        o.tz, o.clock));
}

EngineConfig ConfigFrom(const Options& o, bool headless) {
  EngineConfig c;
  c.assets = o.assets;
  c.dataDir = o.dataDir;
  c.tracePath = o.traceFile;
  c.remoteConfig = o.remoteConfig;
  // What the ad manager tunes from the remote configuration.
  c.remoteConfigKeys = {"INTER_ADS", "START_ADS_LV", "AFK_ADS", "FORCE_ADS"};
  c.headless = headless;
  c.seed = o.seed;
  c.developmentBuild = o.developmentBuild;
  // Headless runs fix the device facts; the desktop reads them from the system.
  c.deviceModel = o.deviceModel;
  c.reachability = o.reachability;
  c.clockStart = o.clock;
  c.echoLog = true;
  return c;
}

void ApplyFlags(Engine& engine, const Options& o) {
  for (const std::string& request : o.watches) {
    try {
      engine.AddWatch(request);
    } catch (const DataError& e) {
      throw UsageError(fmt::format("--watch {}: {}", request, e.message()));
    }
  }
  for (const PrefSetting& p : o.prefs) {
    if (p.isFloat)
      engine.prefs().SetFloat(p.key, p.floatValue);
    else
      engine.prefs().SetInt(p.key, p.intValue);
  }
}

}  // namespace fw::app
