// The remote configuration file on any bytes: values, or one error and none;
// the SDK's callers go on either way.
#include "fuzz_support.h"
#include "platform/analytics/local_analytics.h"
#include "platform/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fw;
  fuzz::Setup();
  const std::filesystem::path file = fuzz::Scratch() / "remote-config.json";
  fuzz::WriteFile(file, fuzz::Bytes(data, size));
  // No data folder: the SDK traces and stores nothing, and reads only the file.
  static Engine engine([&] {
    EngineConfig c;
    c.remoteConfig = file;
    c.remoteConfigKeys = {"INTER_ADS", "START_ADS_LV", "AFK_ADS", "FORCE_ADS"};
    return c;
  }());
  auto sdk = std::make_shared<LocalAnalytics>(engine);
  sdk->Initialize();
  engine.RunFrame((engine.frameCount() + 1) / 60.0);  // delivers the values
  for (const char* key : {"INTER_ADS", "START_ADS_LV", "AFK_ADS", "FORCE_ADS"})
    (void)sdk->GetRemoteConfigValue(key, "0");
  return 0;
}
