// An analytics SDK that records every call, in order, and whose remote
// configuration a test delivers by hand. RunOnMainThread is the engine's real queue.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/analytics.h"

namespace fw::testing {

class ScriptedAnalytics : public AnalyticsSdk {
 public:
  // One call: its name ("Initialize", "StartSession", "EndSession", "Design",
  // "Progression", "Resource", "Ad", "StartImpressionListener", "Impression"),
  // the event id as the SDK stores it, and the event's value.
  struct Call {
    std::string name;
    std::string eventId = {};
    std::optional<double> value = {};
    bool operator==(const Call&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Call& c) {
      out << c.name << "(" << c.eventId;
      if (c.value) out << " = " << *c.value;
      return out << ")";
    }
  };

  void Initialize() override {
    ++initializeCalls;
    calls.push_back({"Initialize"});
  }
  void StartSession() override { calls.push_back({"StartSession"}); }
  void EndSession() override { calls.push_back({"EndSession"}); }
  void AddDesignEvent(std::string_view eventId, std::optional<float> value) override {
    calls.push_back({"Design", std::string(eventId), value});
  }
  void AddProgressionEvent(ProgressionStatus status, std::string_view level1,
                           std::string_view level2, std::string_view level3,
                           std::optional<int> score) override {
    calls.push_back({"Progression", ProgressionEventId(status, level1, level2, level3), score});
  }
  void AddResourceEvent(ResourceFlow flow, std::string_view currency, float amount,
                        std::string_view itemType, std::string_view itemId) override {
    calls.push_back({"Resource", ResourceEventId(flow, currency, itemType, itemId), amount});
  }
  void AddAdEvent(AdAction action, AdType type, std::string_view sdkName,
                  std::string_view placement) override {
    calls.push_back({"Ad", AdEventId(action, type, sdkName, placement)});
  }
  void StartImpressionListener() override {
    listeningToImpressions = true;
    calls.push_back({"StartImpressionListener"});
  }
  void RecordImpression(std::string_view sdkName, const AdImpression& impression) override {
    calls.push_back({"Impression", ImpressionEventId(sdkName, impression), impression.revenue});
  }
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
  // The recorded calls named `name`, in order.
  std::vector<Call> CallsNamed(std::string_view name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }

  int initializeCalls = 0;
  bool listeningToImpressions = false;
  std::vector<Call> calls;
  std::map<std::string, std::string, std::less<>> values;
};

}  // namespace fw::testing
