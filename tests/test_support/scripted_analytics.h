// An analytics SDK whose remote configuration a test delivers by hand.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/analytics/analytics.h"

namespace fw::testing {

class ScriptedAnalytics : public AnalyticsSdk {
 public:
  void Initialize() override { ++initializeCalls; }
  std::string GetRemoteConfigValue(std::string_view key,
                                   std::string_view defaultValue) const override {
    auto it = values.find(key);
    return std::string(it == values.end() ? defaultValue : it->second);
  }
  // Replaces the remote values and raises the updated notice, as an SDK delivery does.
  void Deliver(std::map<std::string, std::string, std::less<>> v) {
    values = std::move(v);
    remoteConfigsUpdated.Invoke();
  }

  int initializeCalls = 0;
  std::map<std::string, std::string, std::less<>> values;
};

}  // namespace fw::testing
