// The analytics database, `analytics.db`, on SQLite in WAL mode with
// synchronous=NORMAL. Used by one thread at a time (the writer's).
//
// Schema, version 1 (PRAGMA user_version = 1):
//   CREATE TABLE sessions(
//     id INTEGER PRIMARY KEY,   -- counts up across launches
//     started_game REAL NOT NULL,  -- game seconds since launch
//     started_wall REAL NOT NULL,  -- seconds since 1970 UTC
//     ended_game REAL,             -- NULL while running, or when the run was killed
//     ended_wall REAL);
//   CREATE TABLE events(
//     id INTEGER PRIMARY KEY,
//     session_id INTEGER REFERENCES sessions(id),  -- NULL outside a session
//     frame INTEGER NOT NULL,
//     game_time REAL NOT NULL,
//     wall_time REAL NOT NULL,
//     category TEXT NOT NULL,   -- design | progression | resource | ad | impression
//     event_id TEXT NOT NULL,   -- the design id, or the event's parts joined with ":"
//     value,                    -- the number, NULL, or 'NaN' / 'Infinity' / '-Infinity'
//     fields TEXT NOT NULL);    -- JSON object of every field of the call
// docs/analytics.md describes the same for testers.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/analytics_row.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fw {

// The database cannot be opened, made or written; the message says why.
class AnalyticsDbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AnalyticsDb {
 public:
  static constexpr int kVersion = 1;
  using LogFn = std::function<void(const std::string&)>;

  // Opens `file`, or makes it. A file that is not SQLite, has another
  // user_version or lacks the tables is moved aside as `<file>.corrupt-N` (with
  // its -wal and -shm), `log` told once, and a fresh one made. `vfs`: the SQLite
  // file layer by name, empty for the default. AnalyticsDbError when the folder
  // will not take the file (read-only, full).
  AnalyticsDb(const std::filesystem::path& file, const std::string& vfs, const LogFn& log);
  ~AnalyticsDb();
  AnalyticsDb(const AnalyticsDb&) = delete;
  AnalyticsDb& operator=(const AnalyticsDb&) = delete;

  // The highest session id stored (0 for none): new sessions count on from it.
  int64_t LastSessionId();
  // Stores the rows in one transaction; AnalyticsDbError (nothing stored) on failure.
  void Write(const std::vector<AnalyticsRow>& rows);

 private:
  void Open(const std::string& vfs, const LogFn& log);
  // Opens and checks; false when the file is not ours.
  bool OpenExisting(const std::string& vfs);
  void CreateSchema();
  void Prepare();
  void Close();
  void Exec(const char* sql);
  [[noreturn]] void Fail(std::string_view what);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insertEvent_ = nullptr;
  sqlite3_stmt* insertSession_ = nullptr;
  sqlite3_stmt* endSession_ = nullptr;
};

}  // namespace fw
