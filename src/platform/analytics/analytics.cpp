// The current engine's analytics SDK.
#include "platform/analytics/analytics.h"

#include "platform/analytics/local_analytics.h"
#include "platform/engine.h"
#include "platform/shared.h"

namespace fw {
namespace {

Shared<std::shared_ptr<AnalyticsSdk>> gSdk;

std::filesystem::path RemoteConfigFile(const EngineConfig& config) {
  return config.remoteConfig.empty() ? config.dataDir / "remote-config.json" : config.remoteConfig;
}

}  // namespace

AnalyticsSdk& AnalyticsSdk::Current() {
  Engine& engine = Engine::Current();
  std::shared_ptr<AnalyticsSdk>& sdk = gSdk.get();
  if (!sdk)
    sdk = std::make_shared<LocalAnalytics>(RemoteConfigFile(engine.config()),
                                           engine.config().remoteConfigKeys);
  return *sdk;
}

void AnalyticsSdk::Install(std::shared_ptr<AnalyticsSdk> sdk) {
  Engine::Current();  // the SDK belongs to an engine
  gSdk.get() = std::move(sdk);
}

}  // namespace fw
