// The analytics SDK as game code sees it: one per engine, owned by the engine and
// reached through AnalyticsSdk::Current(). Every call is main-thread only except
// RunOnMainThread; notices are raised on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/event.h"

namespace fw {

class CallbackQueue;
class Engine;

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink };
enum class AdAction { Show, FailedShow, Clicked, RewardReceived };
enum class AdType { Interstitial, RewardedVideo, Banner };

// The names stored and traced for the enumerations above ("Start", "Sink", "FailedShow", ...).
std::string_view ToString(ProgressionStatus status);
std::string_view ToString(ResourceFlow flow);
std::string_view ToString(AdAction action);
std::string_view ToString(AdType type);

// The `event_id` an event is stored and traced under: its parts joined with ":".
// Progression "status:level1[:level2[:level3]]" (empty trailing levels left out),
// resource "flow:currency:itemType:itemId", ad "action:type:sdk:placement",
// impression "sdk:network:adFormat".
std::string ProgressionEventId(ProgressionStatus status, std::string_view level1,
                               std::string_view level2, std::string_view level3);
std::string ResourceEventId(ResourceFlow flow, std::string_view currency, std::string_view itemType,
                            std::string_view itemId);
std::string AdEventId(AdAction action, AdType type, std::string_view sdkName,
                      std::string_view placement);
struct AdImpression;
std::string ImpressionEventId(std::string_view sdkName, const AdImpression& impression);

// One impression-level revenue notice of the ad mediation SDK.
struct AdImpression {
  std::string network;  // the ad network that filled the impression
  std::string adUnitId;
  std::string adFormat;  // as the mediation SDK names it
  std::string placement;
  double revenue = 0;  // US dollars
};

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;

  // Starts the SDK. Calling it again does nothing.
  virtual void Initialize() = 0;

  // A start while a session runs and an end with none running are ignored.
  virtual void StartSession() = 0;
  virtual void EndSession() = 0;

  // Events. Texts are passed on unchanged; the SDK decides what it accepts.
  virtual void AddDesignEvent(std::string_view eventId, std::optional<float> value) = 0;
  // `level2` and `level3` empty: not given.
  virtual void AddProgressionEvent(ProgressionStatus status, std::string_view level1,
                                   std::string_view level2, std::string_view level3,
                                   std::optional<int> score) = 0;
  virtual void AddResourceEvent(ResourceFlow flow, std::string_view currency, float amount,
                                std::string_view itemType, std::string_view itemId) = 0;
  virtual void AddAdEvent(AdAction action, AdType type, std::string_view sdkName,
                          std::string_view placement) = 0;

  // Impression-level revenue: once the listener is started, each RecordImpression
  // (the ad layer calls it from the mediation SDK's revenue notices) is stored as
  // an event of category "impression". Before that, impressions are dropped.
  virtual void StartImpressionListener() = 0;
  virtual void RecordImpression(std::string_view sdkName, const AdImpression& impression) = 0;

  // The remote configuration value of `key` as text; `defaultValue` while there is none.
  virtual std::string GetRemoteConfigValue(std::string_view key,
                                           std::string_view defaultValue) const = 0;
  // Raised each time new remote configuration values have arrived.
  Event<> remoteConfigsUpdated;

  // Any thread: `fn` runs on the engine's main thread at the callback-queue step
  // of the next frame (one queued while the queue drains runs the frame after).
  // Once the engine has ended, nothing runs.
  void RunOnMainThread(std::function<void()> fn);

  // The engine's side. Flush: everything handed over so far is stored when it
  // returns (pause). Close: flushes and stops storing (quit); later calls are
  // traced only.
  virtual void Flush() {}
  virtual void Close() {}

  // The current engine's SDK: the local one unless another was installed.
  // SceneError when no engine exists.
  static AnalyticsSdk& Current();
  // Replaces the current engine's SDK (tests install a scripted one).
  static void Install(std::shared_ptr<AnalyticsSdk> sdk);

 private:
  friend class Engine;
  std::shared_ptr<CallbackQueue> mainThreadQueue_;  // the engine's, set when it takes the SDK
};

}  // namespace fw
