// The local analytics SDK: events stamped and traced on the main thread, stored
// by the writer thread; remote configuration from a JSON file.
#include "platform/analytics/local_analytics.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/analytics/analytics_db.h"
#include "platform/analytics/analytics_prestart.h"
#include "platform/analytics/analytics_row.h"
#include "platform/analytics/analytics_writer.h"
#include "platform/app_info.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/trace.h"

namespace fw {
namespace {

using OJson = nlohmann::ordered_json;

// JSON has no NaN or infinities: they travel as text.
OJson Number(double v) {
  if (std::isfinite(v)) return v;
  return std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity";
}
// An absent value becomes JSON null, so the key still appears in the trace line.
OJson Number(std::optional<double> v) { return v ? Number(*v) : OJson(); }

std::filesystem::path RemoteConfigFile(const EngineConfig& config) {
  // A configured path is used as it stands; only the default lies in the data folder.
  return config.remoteConfig.empty() ? config.dataDir / "remote-config.json" : config.remoteConfig;
}

}  // namespace

LocalAnalytics::LocalAnalytics(Engine& engine, std::string sqliteVfs)
    : engine_(engine),
      sqliteVfs_(std::move(sqliteVfs)),
      remoteConfigFile_(RemoteConfigFile(engine.config())),
      knownKeys_(engine.config().remoteConfigKeys) {}

LocalAnalytics::~LocalAnalytics() = default;

void LocalAnalytics::Initialize() {
  if (initialized_) {
    TraceIgnored("initialize", "already initialised");
    return;
  }
  // Set before any work, so a database or configuration file that fails is not tried again by a
  // second call.
  initialized_ = true;
  engine_.trace().Write("analytics", {{"call", "initialize"}});
  OpenStore();
  std::optional<Values> values;
  try {
    values = ReadRemoteConfig();
  } catch (const DataError& e) {
    Log::EngineError(e.what());
  }
  // Empty when the file is missing or broken, and then remoteConfigsUpdated is not raised. An
  // empty object still counts as values: the callback runs and raises it. The weak pointer needs
  // this object to be owned by a shared_ptr, or the values are never delivered.
  if (!values) return;
  // Delivered later, as a fetched configuration would be; the SDK may be gone by then.
  engine_.Post([weak = weak_from_this(), v = std::move(*values)]() mutable {
    if (auto self = weak.lock()) {
      // The whole map is replaced before the event is raised, so a listener that asks for a value
      // already gets the new one.
      self->remoteValues_ = std::move(v);
      self->remoteConfigsUpdated.Invoke();
    }
  });
}

void LocalAnalytics::OpenStore() {
  if (engine_.config().dataDir.empty()) return;  // the lab, benchmarks: traced only
  std::filesystem::path file = engine_.config().dataDir / "analytics.db";
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);  // a failure shows at the open
  try {
    std::unique_ptr<AnalyticsDb> db;
    // The prestart opens with the default file layer, so its result is taken only when no other
    // layer was named. With a named layer, or when nothing was prestarted for this file, the
    // database is opened here on the main thread.
    if (auto early = sqliteVfs_.empty() ? TakePrestartedAnalyticsDb(file) : std::nullopt) {
      // The worker only collected these lines; logging them is left to the main thread.
      for (const std::string& line : early->logLines) Log::EngineError(line);
      // A failed prestart is turned back into the exception a direct open would raise, so both end
      // in the one log line below and the open is not repeated.
      if (!early->db) throw AnalyticsDbError(early->error);
      db = std::move(early->db);
      // Session ids carry on from the stored ones: after a last id of 7 this run's first session
      // is 8, and a last id of 0 gives 1.
      nextSession_ = early->lastSessionId + 1;
    } else {
      db = std::make_unique<AnalyticsDb>(file, sqliteVfs_,
                                         [](const std::string& m) { Log::EngineError(m); });
      nextSession_ = db->LastSessionId() + 1;
    }
    // Reached only with an open database. After an AnalyticsDbError writer_ stays empty, which the
    // other methods read as tracing without storing.
    writer_ = std::make_unique<AnalyticsWriter>(std::move(db));
  } catch (const AnalyticsDbError& e) {
    Log::EngineError(fmt::format("analytics: {}; playing on without storing analytics", e.what()));
  }
}

void LocalAnalytics::StartSession() {
  if (session_) {
    TraceIgnored("session-start", "a session is running");
    return;
  }
  // The id is used, then advanced: with nextSession_ at 8 the session is 8 and the next will be 9.
  // Ids also advance when nothing is stored, starting from 1.
  session_ = nextSession_++;
  engine_.trace().Write("analytics", {{"call", "session-start"}, {"session", *session_}});
  // Stamped copies session_, so the id must be set before this row is made.
  Hand(Stamped(AnalyticsRow::Kind::SessionStart));
}

void LocalAnalytics::EndSession() {
  if (!session_) {
    TraceIgnored("session-end", "no session is running");
    return;
  }
  engine_.trace().Write("analytics", {{"call", "session-end"}, {"session", *session_}});
  // The end row must be stamped while session_ still holds the id; after the reset it would belong
  // to no session.
  Hand(Stamped(AnalyticsRow::Kind::SessionEnd));
  session_.reset();
}

void LocalAnalytics::AddDesignEvent(std::string_view eventId, std::optional<float> value) {
  std::optional<double> v;
  // The float is widened to double and keeps its float rounding, so 0.1f is recorded as about
  // 0.100000001.
  if (value) v = *value;
  Record("design", "design", std::string(eventId), v, {{"eventId", eventId}, {"value", Number(v)}});
}

void LocalAnalytics::AddProgressionEvent(ProgressionStatus status, std::string_view level1,
                                         std::string_view level2, std::string_view level3,
                                         std::optional<int> score) {
  std::optional<double> v;
  if (score) v = *score;
  // The score goes out twice: as a double in the row's value, and as an integer, or null, among
  // the fields.
  Record("progression", "progression", ProgressionEventId(status, level1, level2, level3), v,
         {{"status", ToString(status)},
          {"level1", level1},
          {"level2", level2},
          {"level3", level3},
          {"score", score ? OJson(*score) : OJson()}});
}

void LocalAnalytics::AddResourceEvent(ResourceFlow flow, std::string_view currency, float amount,
                                      std::string_view itemType, std::string_view itemId) {
  Record("resource", "resource", ResourceEventId(flow, currency, itemType, itemId), amount,
         {{"flow", ToString(flow)},
          {"currency", currency},
          {"amount", Number(amount)},
          {"itemType", itemType},
          {"itemId", itemId}});
}

void LocalAnalytics::AddAdEvent(AdAction action, AdType type, std::string_view sdkName,
                                std::string_view placement) {
  // Ad events carry no number, so the row's value stays empty and its trace shows null.
  Record("ad", "ad", AdEventId(action, type, sdkName, placement), std::nullopt,
         {{"action", ToString(action)},
          {"adType", ToString(type)},
          {"sdk", sdkName},
          {"placement", placement}});
}

void LocalAnalytics::StartImpressionListener() {
  if (listening_) {
    TraceIgnored("impression-listener", "already listening");
    return;
  }
  listening_ = true;
  engine_.trace().Write("analytics", {{"call", "impression-listener"}});
}

void LocalAnalytics::RecordImpression(std::string_view sdkName, const AdImpression& impression) {
  // Impressions that arrive before StartImpressionListener are only traced as ignored; they are
  // not kept for later.
  if (!listening_) {
    TraceIgnored("impression", "the impression listener is not started");
    return;
  }
  Record("impression", "impression", ImpressionEventId(sdkName, impression), impression.revenue,
         {{"sdk", sdkName},
          {"network", impression.network},
          {"adUnitId", impression.adUnitId},
          {"adFormat", impression.adFormat},
          {"placement", impression.placement},
          {"revenue", Number(impression.revenue)}});
}

std::string LocalAnalytics::GetRemoteConfigValue(std::string_view key,
                                                 std::string_view defaultValue) const {
  // The map's transparent std::less<> lets a string_view be looked up without building a string.
  // Until the posted values arrive the map is empty and callers get their default.
  auto it = remoteValues_.find(key);
  return std::string(it == remoteValues_.end() ? defaultValue : it->second);
}

void LocalAnalytics::Flush() {
  if (!writer_) return;
  writer_->Flush();
  // A write error met during the flush is logged now instead of at the next event.
  CheckWriter();
}

void LocalAnalytics::Close() {
  if (!writer_) return;
  writer_->Close();
  // The last batch may have failed while closing, so the check comes after Close and before the
  // writer, which holds the error text, is destroyed. CheckWriter may already have emptied
  // writer_; the reset below then does nothing.
  CheckWriter();
  writer_.reset();
}

void LocalAnalytics::Record(std::string_view call, std::string_view category, std::string eventId,
                            std::optional<double> value, OJson fields) {
  std::string stored;
  // Serialised before the trace call, which moves `fields` away. The text is compact, and invalid
  // UTF-8 is replaced by the Unicode replacement character, where the default handler would throw.
  // Skipped when nothing is stored.
  if (writer_) stored = fields.dump(-1, ' ', false, OJson::error_handler_t::replace);
  // The line's JSON is built only when tracing is on, as events can be frequent.
  if (engine_.trace().enabled())
    engine_.trace().Write("analytics", {{"call", call},
                                        {"session", session_ ? OJson(*session_) : OJson()},
                                        {"category", category},
                                        {"event_id", eventId},
                                        {"value", Number(value)},
                                        {"fields", std::move(fields)}});
  if (!writer_) return;
  AnalyticsRow row = Stamped(AnalyticsRow::Kind::Event);
  row.category = category;
  // Moved only now, because the trace line above still needed the id.
  row.eventId = std::move(eventId);
  row.value = value;
  row.fields = std::move(stored);
  Hand(std::move(row));
}

AnalyticsRow LocalAnalytics::Stamped(AnalyticsRow::Kind kind) const {
  AnalyticsRow row;
  row.kind = kind;
  // Copied as it is, so an event outside a session is stamped with no session.
  row.session = session_;
  row.frame = engine_.frameCount();
  row.gameTime = engine_.time();
  row.wallTime = WallSeconds();
  return row;
}

void LocalAnalytics::Hand(AnalyticsRow row) {
  if (!writer_) return;
  // The writer fails on its own thread, so the main thread learns of it here, before the next row.
  // The check can empty writer_, which is why it is tested again before the push.
  CheckWriter();
  if (writer_) writer_->Push(std::move(row));
}

void LocalAnalytics::CheckWriter() {
  if (!writer_ || !writer_->failed()) return;
  // The message belongs to the writer, so it is read before the reset. Emptying writer_ also keeps
  // the error to a single log line, since later calls return at the top.
  Log::EngineError(
      fmt::format("analytics: {}; storing no more analytics in this run", writer_->error()));
  writer_.reset();
}

void LocalAnalytics::TraceIgnored(std::string_view call, std::string_view reason) {
  engine_.trace().Write(
      "analytics",
      {{"call", call}, {"session", session_ ? OJson(*session_) : OJson()}, {"ignored", reason}});
}

double LocalAnalytics::WallSeconds() const {
  // Goes through the app's clock, not the system's, so a run on the virtual clock stamps its rows
  // with virtual time.
  return std::chrono::duration<double>(engine_.app().Now(engine_.clockTime()).time_since_epoch())
      .count();
}

std::optional<LocalAnalytics::Values> LocalAnalytics::ReadRemoteConfig() const {
  std::string file = remoteConfigFile_.string();
  std::error_code ec;
  // With the error code form a path that cannot be examined does not throw; it counts as a missing
  // file.
  if (!std::filesystem::exists(remoteConfigFile_, ec)) return std::nullopt;
  Json doc = ReadJsonFile(remoteConfigFile_, file);
  if (!doc.is_object()) throw DataError(file, "", "", "expected an object of remote values");
  Values values;
  for (const auto& [key, value] : doc.items()) {
    // An empty list of known keys turns this check off. An unknown key is only warned about, and
    // its value is still stored below.
    if (!knownKeys_.empty() && std::ranges::find(knownKeys_, key) == knownKeys_.end())
      Log::Warning(fmt::format("{}: unknown remote configuration key \"{}\"", file, Clip(key)));
    // The order of tests matters: is_number() is also true for floats, so they are picked out
    // first. The float 0.5 becomes "0.5" through fmt and the integer 5 becomes "5" through dump().
    // A boolean, null, array or object throws, which discards the whole file, including keys
    // already read.
    if (value.is_string())
      values[key] = value.get<std::string>();
    else if (value.is_number_float())
      values[key] = fmt::format("{}", value.get<double>());
    else if (value.is_number())
      values[key] = value.dump();
    else
      throw DataError(file, "", key, "expected a string or a number, not " + Clip(value.dump()));
  }
  return values;
}

}  // namespace fw
