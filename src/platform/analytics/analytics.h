// The analytics SDK as game code sees it: one per engine, reached through
// AnalyticsSdk::Current(). Main thread only; its notices are raised on the main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/event.h"

namespace fw {

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;

  // Starts the SDK. Calling it again does nothing.
  virtual void Initialize() = 0;
  // The remote configuration value of `key` as text; `defaultValue` while there is none.
  virtual std::string GetRemoteConfigValue(std::string_view key,
                                           std::string_view defaultValue) const = 0;
  // Raised each time new remote configuration values have arrived.
  Event<> remoteConfigsUpdated;

  // The current engine's SDK: the local one unless another was installed.
  // SceneError when no engine exists.
  static AnalyticsSdk& Current();
  // Replaces the current engine's SDK (tests install a scripted one).
  static void Install(std::shared_ptr<AnalyticsSdk> sdk);
};

}  // namespace fw
