// The local analytics SDK inside an engine: each call's trace line and stored
// row, sessions across launches, the main-thread queue fed from another thread,
// and play going on when the data folder takes no database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/analytics_prestart.h"
#include "platform/analytics/local_analytics.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "test_support/engine_lab.h"
#include "test_support/faulty_sqlite_vfs.h"

namespace fw::testing {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Reads through a connection of its own, so a test sees what the SDK has really written to the
// file. Each row becomes one string with its cells joined by "|", so a row of 1 and NULL reads
// "1|NULL". A failed statement adds an "error: ..." row instead of stopping, which then shows up
// in the matcher's output.
std::vector<std::string> Query(const std::filesystem::path& file, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  // Read-only and without the create flag: looking for a database that is not there must not make
  // one.
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  auto collect = [](void* out, int n, char** cells, char**) {
    std::string row;
    // SQLite hands an SQL NULL over as a null pointer, which std::string cannot be built from.
    for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(cells[i] ? cells[i] : "NULL");
    static_cast<std::vector<std::string>*>(out)->push_back(row);
    // Any other value would make sqlite3_exec abort after this row.
    return 0;
  };
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), collect, &rows, &error) != SQLITE_OK)
    rows.push_back(std::string("error: ") + (error ? error : "?"));
  // The message is allocated by SQLite and must go back to it; after a success the pointer is
  // still null and this does nothing.
  sqlite3_free(error);
  sqlite3_close(db);
  return rows;
}

class LocalAnalyticsEventsTest : public EngineLab {
 protected:
  // A launch with the local SDK, initialised; `vfs` opens its database.
  AnalyticsSdk& Launch(const std::string& vfs = {}) {
    // The engine has to come first: the replacement SDK is built on it, and it must be installed
    // before Current() is asked and Initialize() runs.
    NewEngine();
    if (!vfs.empty()) AnalyticsSdk::Install(std::make_shared<LocalAnalytics>(*engine_, vfs));
    AnalyticsSdk& sdk = AnalyticsSdk::Current();
    sdk.Initialize();
    return sdk;
  }
  std::filesystem::path Db() const { return dir_.path() / "data" / "analytics.db"; }
  std::vector<json> Analytics() { return Trace({"analytics"}); }
  // Keeps only log lines of level error, so warnings and plain messages do not disturb the tests
  // that count errors.
  std::vector<json> Errors() {
    std::vector<json> out;
    for (const json& j : Trace({"log"}))
      if (j["level"] == "error") out.push_back(j);
    return out;
  }
};

TEST_F(LocalAnalyticsEventsTest, EveryCallIsTracedAndStoredWithItsSessionAndStamps) {
  AnalyticsSdk& sdk = Launch();
  sdk.AddDesignEvent("before", std::nullopt);  // outside a session
  // Two frames of 1/60 s put the game clock at 0.0333 s, the offset that all later stamps in this
  // test carry.
  RunFrames(2);
  sdk.StartSession();
  sdk.StartSession();  // ignored: one is running
  sdk.AddDesignEvent("Playtime", 95.0f);
  sdk.AddProgressionEvent(ProgressionStatus::Complete, "Level3", "Time", "", 42);
  sdk.AddProgressionEvent(ProgressionStatus::Start, "Level3", "", "", std::nullopt);
  sdk.AddResourceEvent(ResourceFlow::Sink, "Coin", 50, "StorePurchase", "Ninja");
  sdk.AddAdEvent(AdAction::FailedShow, AdType::RewardedVideo, "applovin", "");
  sdk.RecordImpression("max", {"net", "unit", "INTER", "Interstitial", 0.5});  // not listening
  sdk.StartImpressionListener();
  sdk.RecordImpression("max", {"net", "unit", "INTER", "Interstitial", 0.5});
  // JSON has no NaN and SQLite turns a bound NaN into NULL, so this checks that both the trace and
  // the row keep it apart from a missing value, as the text "NaN".
  sdk.AddDesignEvent("nan", std::nanf(""));
  sdk.EndSession();
  sdk.EndSession();  // ignored: none is running
  engine_->Pause();  // stored by the time it returns

  std::vector<json> traced = Analytics();
  // One line per SDK call, ignored ones included: 0 is initialize, 1 the event before the session,
  // 2 and 3 the two starts, 4 to 8 the events up to the ad, 9 the unheard impression, 10 the
  // listener's start, 11 and 12 the last two events, 13 and 14 the two ends.
  ASSERT_EQ(traced.size(), 15u);
  EXPECT_EQ(traced[0], json::parse(R"({"kind": "analytics", "call": "initialize"})"));
  EXPECT_EQ(traced[1], json::parse(R"({"kind": "analytics", "call": "design", "session": null,
      "category": "design", "event_id": "before", "value": null,
      "fields": {"eventId": "before", "value": null}})"));
  EXPECT_EQ(traced[3]["ignored"], "a session is running");
  // The empty third level is left out of the event id, with no colon at its end, but stays in the
  // fields.
  EXPECT_EQ(traced[5], json::parse(R"({"kind": "analytics", "call": "progression", "session": 1,
      "category": "progression", "event_id": "Complete:Level3:Time", "value": 42.0,
      "fields": {"status": "Complete", "level1": "Level3", "level2": "Time", "level3": "",
                 "score": 42}})"));
  EXPECT_EQ(traced[7]["fields"], json::parse(R"({"flow": "Sink", "currency": "Coin",
      "amount": 50.0, "itemType": "StorePurchase", "itemId": "Ninja"})"));
  EXPECT_EQ(traced[9]["ignored"], "the impression listener is not started");
  EXPECT_EQ(traced[12]["value"], "NaN");
  EXPECT_EQ(traced[14]["ignored"], "no session is running");

  // No frame ran between start and end, so both are 2/60 s. The ignored second start left no row.
  EXPECT_THAT(Query(Db(), "SELECT id, started_game, ended_game FROM sessions"),
              ElementsAre("1|0.0333333333333333|0.0333333333333333"));
  // Nine events were sent and eight are stored: the impression before the listener started is
  // missing. The first row was sent at frame 0 and has the bare start time; the others have 2/60 s
  // added. Unlike a progression's empty level, the ad's empty placement keeps its colon.
  EXPECT_THAT(
      Query(Db(), "SELECT session_id, frame, category, event_id, value, wall_time FROM events"),
      ElementsAre("NULL|0|design|before|NULL|1767268800.0",
                  "1|2|design|Playtime|95.0|1767268800.03333",
                  "1|2|progression|Complete:Level3:Time|42.0|1767268800.03333",
                  "1|2|progression|Start:Level3|NULL|1767268800.03333",
                  "1|2|resource|Sink:Coin:StorePurchase:Ninja|50.0|1767268800.03333",
                  "1|2|ad|FailedShow:RewardedVideo:applovin:|NULL|1767268800.03333",
                  "1|2|impression|max:net:INTER|0.5|1767268800.03333",
                  "1|2|design|nan|NaN|1767268800.03333"));
  // Compared as text, so the order of the keys counts: "sdk" stands before "placement", where a
  // plain nlohmann::json would sort them the other way round.
  EXPECT_THAT(Query(Db(), "SELECT fields FROM events WHERE category = 'ad'"),
              ElementsAre(R"({"action":"FailedShow","adType":"RewardedVideo","sdk":"applovin",)"
                          R"("placement":""})"));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(LocalAnalyticsEventsTest, TheEngineClosesTheSdkAfterTheQuitNoticesAndLaunchesCountOn) {
  AnalyticsSdk& sdk = Launch();
  sdk.StartSession();
  engine_->Quit();  // no flush of its own: the engine's close stores everything
  sdk.AddDesignEvent("after quit", std::nullopt);  // traced only
  // Quitting does not end the session for the game: without an EndSession call its end stays NULL.
  EXPECT_THAT(Query(Db(), "SELECT id, ended_game FROM sessions"), ElementsAre("1|NULL"));
  EXPECT_EQ(Analytics().back()["event_id"], "after quit");

  // The same data folder is used again, so the new session gets id 2.
  AnalyticsSdk& again = Launch();
  again.StartSession();
  again.Initialize();  // a repeat changes nothing
  again.EndSession();
  engine_.reset();
  // The second session ended before any frame ran, hence 0.0. The engine is destroyed first so
  // that its rows are in the file.
  EXPECT_THAT(Query(Db(), "SELECT id, ended_game FROM sessions"), ElementsAre("1|NULL", "2|0.0"));
}

// Opened ahead, at process start: the launch counts its sessions on, and what
// the open had to say is logged when the SDK initialises, as without it.
TEST_F(LocalAnalyticsEventsTest, APrestartedDatabaseServesTheNextLaunch) {
  // Leaves a database with session 1 behind, so that the prestart has something to open.
  Launch().StartSession();
  engine_.reset();
  PrestartAnalyticsDb(Db());
  Launch().StartSession();
  engine_.reset();
  EXPECT_THAT(Query(Db(), "SELECT id FROM sessions"), ElementsAre("1", "2"));

  // Second half: the file is there but is no SQLite database, so the prestart itself meets the
  // problem, before there is an engine to log it.
  std::filesystem::remove(Db());
  std::ofstream(Db()) << "not a database";
  PrestartAnalyticsDb(Db());
  Launch().StartSession();
  std::vector<json> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0]["message"].get<std::string>(), HasSubstr("moved aside"));
  // Numbering starts again at 1, because the earlier sessions went with the removed file.
  EXPECT_EQ(Analytics().back()["session"], 1);
}

TEST_F(LocalAnalyticsEventsTest, WithoutADataFolderEventsAreTracedOnly) {
  EngineConfig config = Config();
  // An empty path means no data folder at all, so nothing may be created in the usual place
  // either.
  config.dataDir.clear();
  NewEngine(config);
  AnalyticsSdk& sdk = AnalyticsSdk::Current();
  sdk.Initialize();
  sdk.AddDesignEvent("x", 1.0f);
  engine_->Quit();
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data"));
  EXPECT_EQ(Analytics().back()["event_id"], "x");
}

TEST_F(LocalAnalyticsEventsTest, AFolderThatTakesNoDatabaseIsOneErrorAndPlayGoesOn) {
  // Set before the launch, so that the SDK already meets the fault when it opens its database.
  FaultySqlite().readOnlyFolder = true;
  AnalyticsSdk& sdk = Launch(kFaultyVfs);
  sdk.StartSession();
  sdk.AddDesignEvent("x", std::nullopt);
  RunFrames(3);
  engine_->Pause();
  engine_->Quit();
  std::vector<json> errors = Errors();
  // The frames, the pause and the quit after the failed open must not report it again.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0]["message"].get<std::string>(),
              HasSubstr("playing on without storing analytics"));
  EXPECT_EQ(Analytics().back()["event_id"], "x");
  EXPECT_FALSE(std::filesystem::exists(Db()));
  FaultySqlite();
}

TEST_F(LocalAnalyticsEventsTest, AWriteErrorMidRunIsLoggedOnceAndStopsStoring) {
  SqliteFaults& faults = FaultySqlite();
  AnalyticsSdk& sdk = Launch(kFaultyVfs);
  sdk.AddDesignEvent("kept", std::nullopt);
  // Pausing stores "kept" while the disk still works; otherwise it could still be waiting when the
  // fault begins.
  engine_->Pause();
  engine_->Resume();
  faults.diskFull = true;
  // Every round sends an event and pauses to have it stored, giving a repeated error five chances
  // to appear.
  for (int i = 0; i < 5; ++i) {
    sdk.AddDesignEvent("lost", std::nullopt);
    RunFrames(1);
    engine_->Pause();
    engine_->Resume();
  }
  // The disk works again, yet the next event must not be stored: after one write error storing
  // stays off for the rest of the run.
  faults.diskFull = false;
  sdk.AddDesignEvent("not stored either", std::nullopt);
  engine_->Quit();
  std::vector<json> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0]["message"].get<std::string>(), HasSubstr("storing no more analytics"));
  EXPECT_EQ(Analytics().back()["event_id"], "not stored either");
  EXPECT_THAT(Query(Db(), "SELECT event_id FROM events"), ElementsAre("kept"));
}

// Records the frame of each LateUpdate, to place the queue's callbacks after it.
std::vector<std::string> gJournal;
class LateRecorder : public Component {
  FW_COMPONENT(LateRecorder)
 public:
  static void Describe(TypeBuilder<LateRecorder>&) {}
  void LateUpdate() override {
    gJournal.push_back("late " + std::to_string(Engine::Current().frameCount()));
  }
};

TEST_F(LocalAnalyticsEventsTest, RunOnMainThreadFromAnotherThreadRunsAfterLateUpdateInOrder) {
  // The journal is global and would otherwise keep the lines of an earlier run in this process.
  gJournal.clear();
  AnalyticsSdk& sdk = Launch();
  engine_->CreateObject("Recorder").AddComponent<LateRecorder>();
  std::thread::id mainThread = std::this_thread::get_id();
  std::thread worker([&] {
    // The index is captured by value, since the loop is long over when the callbacks run.
    for (int i = 0; i < 3; ++i)
      sdk.RunOnMainThread([&, i] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        gJournal.push_back("queued " + std::to_string(i));
        if (i == 2)  // queued while the queue drains: the next frame's
          AnalyticsSdk::Current().RunOnMainThread([] { gJournal.push_back("next"); });
      });
  });
  // After the join all three callbacks are queued and no other thread touches the journal, so the
  // main thread can read it without a lock.
  worker.join();
  // Queuing alone runs nothing, neither on the worker nor at once.
  EXPECT_TRUE(gJournal.empty());
  RunFrames(2);
  // Frame 1 runs LateUpdate and then the three callbacks. The one queued by the last of them waits
  // until after frame 2's LateUpdate, so a callback that queues another cannot keep a frame from
  // ending.
  EXPECT_EQ(gJournal, (std::vector<std::string>{"late 1", "queued 0", "queued 1", "queued 2",
                                                "late 2", "next"}));
}

}  // namespace
}  // namespace fw::testing
