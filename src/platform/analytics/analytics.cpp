// The current engine's analytics SDK, the names of its enumerations, and its
// main-thread queue.
#include "platform/analytics/analytics.h"

#include <fmt/format.h>

#include "platform/callback_queue.h"
#include "platform/engine.h"

namespace fw {

// Gives the analytics enumerations their fixed names, joins those with the caller's texts into
// event ids, and reaches the SDK through the current engine. The id builders take their status,
// flow, action and type parts from the ToString overloads, so renaming a value here also changes
// the ids built from it. Texts go in unescaped, so a colon inside one looks like a separator.
std::string_view ToString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  return "Unknown";
}

std::string_view ToString(ResourceFlow flow) {
  return flow == ResourceFlow::Source ? "Source" : "Sink";
}

std::string_view ToString(AdAction action) {
  switch (action) {
    case AdAction::Show:
      return "Show";
    case AdAction::FailedShow:
      return "FailedShow";
    case AdAction::Clicked:
      return "Clicked";
    case AdAction::RewardReceived:
      return "RewardReceived";
  }
  return "Unknown";
}

std::string_view ToString(AdType type) {
  switch (type) {
    case AdType::Interstitial:
      return "Interstitial";
    case AdType::RewardedVideo:
      return "RewardedVideo";
    case AdType::Banner:
      return "Banner";
  }
  return "Unknown";
}

std::string ProgressionEventId(ProgressionStatus status, std::string_view level1,
                               std::string_view level2, std::string_view level3) {
  std::string id = fmt::format("{}:{}", ToString(status), level1);
  // A given level3 keeps its place even when level2 is empty: Start with "a", "" and "c" gives
  // "Start:a::c", while "a" alone gives "Start:a".
  if (!level2.empty() || !level3.empty()) id += fmt::format(":{}", level2);
  if (!level3.empty()) id += fmt::format(":{}", level3);
  return id;
}

std::string ResourceEventId(ResourceFlow flow, std::string_view currency, std::string_view itemType,
                            std::string_view itemId) {
  return fmt::format("{}:{}:{}:{}", ToString(flow), currency, itemType, itemId);
}

std::string AdEventId(AdAction action, AdType type, std::string_view sdkName,
                      std::string_view placement) {
  return fmt::format("{}:{}:{}:{}", ToString(action), ToString(type), sdkName, placement);
}

std::string ImpressionEventId(std::string_view sdkName, const AdImpression& impression) {
  return fmt::format("{}:{}:{}", sdkName, impression.network, impression.adFormat);
}

void AnalyticsSdk::RunOnMainThread(std::function<void()> fn) {
  // With no queue set, which is so until an engine has taken this SDK, fn is dropped without
  // running.
  if (mainThreadQueue_) mainThreadQueue_->Post(std::move(fn));
}

AnalyticsSdk& AnalyticsSdk::Current() { return Engine::Current().analytics(); }

void AnalyticsSdk::Install(std::shared_ptr<AnalyticsSdk> sdk) {
  Engine::Current().SetAnalytics(std::move(sdk));
}

}  // namespace fw
