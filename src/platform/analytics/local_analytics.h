// The analytics SDK the game runs on here. The main thread stamps each event
// (session, frame, game time, wall clock), writes its `analytics` trace line and
// hands it to a writer thread that stores it in `analytics.db` in the data folder
// (schema: analytics_db.h). No data folder: events are traced only. Remote
// configuration values come from a JSON file, an object of key to string or
// number (numbers turned to text).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_row.h"

namespace fw {

class AnalyticsWriter;
class Engine;

class LocalAnalytics final : public AnalyticsSdk,
                             public std::enable_shared_from_this<LocalAnalytics> {
 public:
  // Reads the engine's configuration: the data folder and the remote configuration
  // file. `sqliteVfs` names the SQLite file layer to open the database with (empty:
  // the default; tests inject failures through their own). A remote key not in the
  // configuration's known keys (when it lists any) is a warning; its value is kept.
  explicit LocalAnalytics(Engine& engine, std::string sqliteVfs = {});
  ~LocalAnalytics() override;

  // The first call opens the database and reads the remote configuration file;
  // its values become visible, and remoteConfigsUpdated is raised, at the
  // engine's next callback-queue step. A broken file is reported and ignored.
  void Initialize() override;
  void StartSession() override;
  void EndSession() override;
  void AddDesignEvent(std::string_view eventId, std::optional<float> value) override;
  void AddProgressionEvent(ProgressionStatus status, std::string_view level1,
                           std::string_view level2, std::string_view level3,
                           std::optional<int> score) override;
  void AddResourceEvent(ResourceFlow flow, std::string_view currency, float amount,
                        std::string_view itemType, std::string_view itemId) override;
  void AddAdEvent(AdAction action, AdType type, std::string_view sdkName,
                  std::string_view placement) override;
  void StartImpressionListener() override;
  void RecordImpression(std::string_view sdkName, const AdImpression& impression) override;
  std::string GetRemoteConfigValue(std::string_view key,
                                   std::string_view defaultValue) const override;
  void Flush() override;
  void Close() override;

 private:
  using Values = std::map<std::string, std::string, std::less<>>;
  // Nothing when the file does not exist; DataError when it is broken.
  std::optional<Values> ReadRemoteConfig() const;
  // Opens the database and starts the writer; on failure one log line, and events are traced only.
  void OpenStore();
  // Stamps, traces and hands over one event.
  void Record(std::string_view call, std::string_view category, std::string eventId,
              std::optional<double> value, nlohmann::ordered_json fields);
  // A row of `kind` with the session, frame, game time and wall clock of now.
  AnalyticsRow Stamped(AnalyticsRow::Kind kind) const;
  // Hands a row to the writer, unless storing has stopped.
  void Hand(AnalyticsRow row);
  // After a write error: one log line, and no more storing.
  void CheckWriter();
  // A call that changed nothing.
  void TraceIgnored(std::string_view call, std::string_view reason);
  double WallSeconds() const;  // seconds since 1970 UTC on the engine's wall clock

  Engine& engine_;
  std::string sqliteVfs_;
  std::filesystem::path remoteConfigFile_;
  std::vector<std::string> knownKeys_;
  bool initialized_ = false;
  bool listening_ = false;
  std::optional<int64_t> session_;  // the running session's id
  int64_t nextSession_ = 1;
  std::unique_ptr<AnalyticsWriter> writer_;  // empty: not storing
  Values remoteValues_;
};

}  // namespace fw
