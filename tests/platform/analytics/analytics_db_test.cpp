// The analytics database and its writer thread, without an engine: what a
// tester reads back with SQLite, files that are not ours moved aside, a folder
// that takes no file, and a write error in the middle of a run.
#include "platform/analytics/analytics_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics/analytics_writer.h"
#include "test_support/faulty_sqlite_vfs.h"
#include "test_support/temp_dir.h"

namespace fw::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Rows of a query, each cell as text ("NULL" for NULL), cells joined with "|".
std::vector<std::string> Query(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // Opened read-only, so a query can't create a missing file and hide that nothing was written
  // there.
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::vector<std::string> rows;
  // A query that can't be prepared returns its message as the only row, so a failing ElementsAre
  // prints the reason.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
  } else {
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        if (i) row += "|";
        // SQLite renders the cell as text whatever its storage type, so a real 95 reads "95.0" and
        // an integer 1 reads "1". It returns a null pointer for NULL, which must not be appended
        // to a string.
        const unsigned char* text = sqlite3_column_text(s, i);
        row += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
      rows.push_back(row);
    }
  }
  // The statement goes before the connection, as sqlite3_close refuses to close while one is
  // outstanding. Finalizing the null statement of a failed prepare does nothing.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

// Runs on a file that may not exist yet: sqlite3_open creates it, which lets the test cases build
// a foreign database from SQL alone.
void Exec(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// Frame, times, category and fields are fixed, so rows read back differ only in session, id and
// value. Without a session the stored session_id is NULL.
AnalyticsRow Event(std::optional<int64_t> session, std::string id, std::optional<double> value) {
  AnalyticsRow row;
  row.session = session;
  row.frame = 7;
  row.gameTime = 1.5;
  row.wallTime = 1767268801.5;
  row.category = "design";
  row.eventId = std::move(id);
  row.value = value;
  row.fields = R"({"eventId": "x"})";
  return row;
}

// Wall time runs along with game time from a fixed base, so an end at 95.6 is stored as
// 1767268895.6.
AnalyticsRow Session(AnalyticsRow::Kind kind, int64_t id, double at) {
  AnalyticsRow row;
  row.kind = kind;
  row.session = id;
  row.gameTime = at;
  row.wallTime = 1767268800 + at;
  return row;
}

class AnalyticsDbTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return dir_.path() / "analytics.db"; }
  std::unique_ptr<AnalyticsDb> Open(const std::string& vfs = {}) {
    return std::make_unique<AnalyticsDb>(File(), vfs,
                                         [this](const std::string& m) { logs_.push_back(m); });
  }

  TempDir dir_;
  std::vector<std::string> logs_;
};

TEST_F(AnalyticsDbTest, StoresSessionsAndEventsForAPlainSqliteReader) {
  {
    // The block closes the database before the queries below read the file through a connection of
    // their own.
    std::unique_ptr<AnalyticsDb> db = Open();
    EXPECT_EQ(db->LastSessionId(), 0);
    const double inf = std::numeric_limits<double>::infinity();
    db->Write({Session(AnalyticsRow::Kind::SessionStart, 1, 0), Event(1, "Wi-Fi", std::nullopt),
               Event(1, "Playtime", 95), Event(std::nullopt, "nan", std::nan("")),
               Event(1, "up", inf), Event(1, "down", -inf),
               Session(AnalyticsRow::Kind::SessionEnd, 1, 95.6)});
  }
  EXPECT_THAT(Query(File(), "PRAGMA user_version"), ElementsAre("1"));
  EXPECT_THAT(Query(File(), "PRAGMA journal_mode"), ElementsAre("wal"));
  // The start and the end of session 1 share one row: the end fills in its last two columns.
  EXPECT_THAT(Query(File(), "SELECT * FROM sessions"),
              ElementsAre("1|0.0|1767268800.0|95.6|1767268895.6"));
  // A non-finite value keeps its meaning as text; SQLite would make NaN a NULL.
  EXPECT_THAT(Query(File(),
                    "SELECT session_id, frame, game_time, category, event_id, value, "
                    "typeof(value), fields FROM events ORDER BY id"),
              ElementsAre("1|7|1.5|design|Wi-Fi|NULL|null|{\"eventId\": \"x\"}",
                          "1|7|1.5|design|Playtime|95.0|real|{\"eventId\": \"x\"}",
                          "NULL|7|1.5|design|nan|NaN|text|{\"eventId\": \"x\"}",
                          "1|7|1.5|design|up|Infinity|text|{\"eventId\": \"x\"}",
                          "1|7|1.5|design|down|-Infinity|text|{\"eventId\": \"x\"}"));
  // The next launch counts sessions on.
  EXPECT_EQ(Open()->LastSessionId(), 1);
  EXPECT_TRUE(logs_.empty());
}

TEST_F(AnalyticsDbTest, AFileThatIsNotOursMovesAsideAndAFreshOneIsMade) {
  const std::pair<const char*, std::function<void(const std::filesystem::path&)>> cases[] = {
      {"not SQLite", [](const auto& f) { std::ofstream(f) << std::string(4096, 'x'); }},
      {"cut short", [](const auto& f) { std::ofstream(f) << "SQLite"; }},
      {"another version of ours",
       [](const auto& f) {
         {
           // A temporary that is destroyed at once, leaving a complete, closed database in which
           // only the version is then changed from 1 to 2.
           AnalyticsDb(f, "", [](const std::string&) {});
         }
         Exec(f, "PRAGMA user_version = 2");
       }},
      {"missing tables",
       [](const auto& f) { Exec(f, "CREATE TABLE events(id); PRAGMA user_version = 1"); }},
      {"another program's", [](const auto& f) { Exec(f, "CREATE TABLE notes(text)"); }},
  };
  int n = 0;
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    // Files moved aside in earlier cases stay in the folder, so the expected number rises with
    // each case: the third one ends in ".corrupt-3".
    std::string aside = File().string() + ".corrupt-" + std::to_string(++n);
    make(File());
    logs_.clear();
    std::unique_ptr<AnalyticsDb> db = Open();
    db->Write({Session(AnalyticsRow::Kind::SessionStart, 1, 0)});
    EXPECT_TRUE(std::filesystem::exists(aside));
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_THAT(logs_[0], HasSubstr("moved aside as analytics.db.corrupt-" + std::to_string(n)));
    // Closes the database before its file is read and then removed to make room for the next case.
    db.reset();
    EXPECT_THAT(Query(File(), "SELECT id FROM sessions"), ElementsAre("1"));
    std::filesystem::remove(File());
  }
}

TEST_F(AnalyticsDbTest, TheWriteAheadLogAndSharedMemoryOfABrokenFileMoveWithIt) {
  std::ofstream(File()) << std::string(4096, 'x');
  std::ofstream(File().string() + "-wal") << "wal";
  std::ofstream(File().string() + "-shm") << "shm";
  Open();
  // The suffix follows the new name, as in "analytics.db.corrupt-1-wal", where SQLite looks for
  // the log of the moved file. A log left under the old name would sit beside the fresh database.
  for (const char* suffix : {"", "-wal", "-shm"})
    EXPECT_TRUE(std::filesystem::exists(File().string() + ".corrupt-1" + suffix)) << suffix;
  EXPECT_EQ(logs_.size(), 1u);
}

TEST_F(AnalyticsDbTest, AReadOnlyFolderIsAnErrorAndLeavesNothingBehind) {
  // Set before Open, because the constructor itself opens the file and has to throw.
  FaultySqlite().readOnlyFolder = true;
  EXPECT_THROW(Open(kFaultyVfs), AnalyticsDbError);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  EXPECT_TRUE(logs_.empty());
  FaultySqlite();
}

TEST_F(AnalyticsDbTest, TheWriterStoresEverythingHandedOverByTheTimeFlushReturns) {
  AnalyticsWriter writer(Open());
  writer.Push(Session(AnalyticsRow::Kind::SessionStart, 1, 0));
  // The values 0 to 499 add up to 499 * 500 / 2 = 124750, so a lost or doubled row shows in the
  // count or the sum.
  for (int i = 0; i < 500; ++i) writer.Push(Event(1, std::to_string(i), i));
  writer.Flush();
  // Read while the writer still has the database open, so Flush must have committed the rows, not
  // just taken them off the queue.
  EXPECT_THAT(Query(File(), "SELECT count(*), sum(value) FROM events"),
              ElementsAre("500|124750.0"));
  writer.Push(Session(AnalyticsRow::Kind::SessionEnd, 1, 9));
  // No Flush comes before this, so Close itself has to store the session end still waiting.
  writer.Close();
  writer.Close();  // repeatable
  EXPECT_THAT(Query(File(), "SELECT ended_game FROM sessions"), ElementsAre("9.0"));
  EXPECT_FALSE(writer.failed());
}

TEST_F(AnalyticsDbTest, AWriteErrorStopsTheWriterWhoseFlushStillReturns) {
  SqliteFaults& faults = FaultySqlite();
  AnalyticsWriter writer(Open(kFaultyVfs));
  writer.Push(Event(std::nullopt, "kept", 1));
  // Commits "kept" before the disk fills up, so the fault can hit only the next row.
  writer.Flush();
  faults.diskFull = true;
  writer.Push(Event(std::nullopt, "lost", 2));
  // The row can't be stored, yet Flush must return instead of waiting for it. After that the
  // failure is visible to this thread.
  writer.Flush();
  EXPECT_TRUE(writer.failed());
  EXPECT_THAT(writer.error(), HasSubstr("analytics.db"));
  // With the disk writable again, "after" can be missing only because the writer stays stopped
  // after its first error.
  faults.diskFull = false;
  writer.Push(Event(std::nullopt, "after", 3));  // dropped
  writer.Flush();
  writer.Close();
  EXPECT_THAT(Query(File(), "SELECT event_id FROM events"), ElementsAre("kept"));
  FaultySqlite();
}

}  // namespace
}  // namespace fw::testing
