// Engine configuration and start-up flags, the same for every backend.
#include "app/engine_setup.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "analytics/vexo_ga_manager.h"
#include "boot/game_init.h"
#include "platform/analytics/analytics_prestart.h"
#include "platform/app_info.h"
#include "platform/errors.h"
#include "platform/java_bridge.h"
#include "platform/json_reader.h"
#include "platform/prefs_store.h"

namespace fw::app {

void CheckClock(const Options& o) {
  if (!AppInfo::ParseLocalDateTime(o.clock))
    throw UsageError(fmt::format(
        "--clock expects YYYY-MM-DDTHH:MM:SS in the years 1970 to 9999, a time that exists in "
        "zone {}; got \"{}\"",
        o.tz, o.clock));
}

void ApplyTimeZone(const Options& options) {
  setenv("TZ", options.tz.c_str(), 1);
  tzset();
}

EngineConfig ConfigFrom(const Options& o) {
  EngineConfig c;
  c.assets = o.assets;
  c.dataDir = o.dataDir;
  c.tracePath = o.traceFile;
  c.remoteConfig = o.remoteConfig;
  // What the ad manager tunes from the remote configuration.
  c.remoteConfigKeys = {"INTER_ADS", "START_ADS_LV", "AFK_ADS", "FORCE_ADS"};
  c.adNetwork = o.adNetwork;
  c.seed = o.seed;
  c.developmentBuild = o.developmentBuild;
  // Fixed device facts; a backend may put the system's in their place.
  c.deviceModel = o.deviceModel;
  c.reachability = o.reachability;
  c.clockStart = o.clock;
  c.echoLog = true;
  return c;
}

namespace {

bool HoldsComponent(const nlohmann::json& objects, std::string_view type) {
  if (!objects.is_array()) return false;
  for (const nlohmann::json& o : objects) {
    if (!o.is_object()) continue;
    for (const nlohmann::json& c : o.value("components", nlohmann::json::array()))
      if (c.is_object() && c.contains("type") && c["type"] == std::string(type)) return true;
    if (HoldsComponent(o.value("children", nlohmann::json::array()), type)) return true;
  }
  return false;
}

}  // namespace

void Prestart(const Options& o) {
  // A scene that cannot be read is the engine's to report; all then starts on first use.
  // Read through the bounded reader: HoldsComponent recurses once a level.
  nlohmann::json scene;
  try {
    scene = ReadJsonFile(o.assets / "scenes" / (o.scene + ".json"), o.scene);
  } catch (const DataError&) {
    return;
  }
  nlohmann::json objects =
      scene.is_object() ? scene.value("objects", nlohmann::json::array()) : nlohmann::json();
  if (HoldsComponent(objects, Assets::Scripts::Manager::VexoGAManager::kTypeName))
    JavaBridge::Prestart();
  // The boot component initialises analytics in its Awake.
  if (!o.dataDir.empty() && HoldsComponent(objects, GameInit::kTypeName))
    PrestartAnalyticsDb(o.dataDir / "analytics.db");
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
