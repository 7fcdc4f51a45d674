// The analytics database: opening (moving a foreign file aside), the schema, and
// batched writes.
#include "platform/analytics/analytics_db.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <string_view>
#include <system_error>

namespace fw {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE sessions(
  id INTEGER PRIMARY KEY,
  started_game REAL NOT NULL,
  started_wall REAL NOT NULL,
  ended_game REAL,
  ended_wall REAL);
CREATE TABLE events(
  id INTEGER PRIMARY KEY,
  session_id INTEGER REFERENCES sessions(id),
  frame INTEGER NOT NULL,
  game_time REAL NOT NULL,
  wall_time REAL NOT NULL,
  category TEXT NOT NULL,
  event_id TEXT NOT NULL,
  value,
  fields TEXT NOT NULL);
PRAGMA user_version = 1;
)";

constexpr int kBusyTimeoutMs = 2000;  // a tester's sqlite3 shell may hold a lock briefly

// Results that mean the file is not a database of ours, rather than a failing folder.
bool IsForeign(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// `<file>.corrupt-N` with the first N not taken.
std::filesystem::path FreeAsideName(const std::filesystem::path& file) {
  for (int n = 1;; ++n) {
    std::filesystem::path aside = file;
    aside += ".corrupt-" + std::to_string(n);
    std::error_code ec;
    if (!std::filesystem::exists(aside, ec) && !ec) return aside;
    if (ec)
      throw AnalyticsDbError(fmt::format("cannot look at {}: {}", aside.string(), ec.message()));
  }
}

void MoveAside(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  if (!std::filesystem::exists(from, ec)) return;
  std::filesystem::rename(from, to, ec);
  if (ec)
    throw AnalyticsDbError(
        fmt::format("cannot move {} aside: {}", from.filename().string(), ec.message()));
}

void BindValue(sqlite3_stmt* s, int index, const std::optional<double>& v) {
  if (!v) {
    sqlite3_bind_null(s, index);
  } else if (std::isfinite(*v)) {
    sqlite3_bind_double(s, index, *v);
  } else {
    // SQLite would store NaN as NULL: keep what was sent.
    const char* text = std::isnan(*v) ? "NaN" : *v > 0 ? "Infinity" : "-Infinity";
    sqlite3_bind_text(s, index, text, -1, SQLITE_STATIC);
  }
}

// The text must outlive the statement's step (SQLITE_STATIC: not copied).
void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void BindSession(sqlite3_stmt* s, int index, const std::optional<int64_t>& session) {
  if (session)
    sqlite3_bind_int64(s, index, *session);
  else
    sqlite3_bind_null(s, index);
}

// True for a missing or empty file too: SQLite makes a database of it.
bool HasSqliteHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return true;
  char header[16] = {};
  in.read(header, sizeof header);
  return in.gcount() == 0 || std::string_view(header, sizeof header) ==
                                 std::string_view("SQLite format 3\0", sizeof header);
}

}  // namespace

AnalyticsDb::AnalyticsDb(const std::filesystem::path& file, const std::string& vfs,
                         const LogFn& log)
    : file_(file) {
  try {
    Open(vfs, log);
  } catch (...) {
    Close();
    throw;
  }
}

void AnalyticsDb::Open(const std::string& vfs, const LogFn& log) {
  if (!OpenExisting(vfs)) {
    Close();
    std::filesystem::path aside = FreeAsideName(file_);
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::path from = file_, to = aside;
      from += suffix;
      to += suffix;
      MoveAside(from, to);
    }
    MoveAside(file_, aside);
    log(fmt::format("{} is not an analytics database: moved aside as {}, starting a fresh one",
                    file_.filename().string(), aside.filename().string()));
    if (!OpenExisting(vfs)) Fail("a fresh database still reads as foreign");
  }
  Prepare();
}

AnalyticsDb::~AnalyticsDb() { Close(); }

bool AnalyticsDb::OpenExisting(const std::string& vfs) {
  // Checked before SQLite sees the file: opening one that is no database could
  // rewrite or delete the -wal and -shm beside it, which belong with it.
  if (!HasSqliteHeader(file_)) return false;
  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           vfs.empty() ? nullptr : vfs.c_str());
  if (rc != SQLITE_OK) Fail("cannot open");
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_stmt* s = nullptr;
  // Reading the header is where a file that is no database shows.
  rc = sqlite3_prepare_v2(
      db_, "SELECT (SELECT user_version FROM pragma_user_version), count(*) FROM sqlite_master", -1,
      &s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  int version = rc == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  int objects = rc == SQLITE_ROW ? sqlite3_column_int(s, 1) : -1;
  sqlite3_finalize(s);
  if (IsForeign(rc)) return false;
  if (rc != SQLITE_ROW) Fail("cannot read");
  bool fresh = version == 0 && objects == 0;
  if (!fresh && version != kVersion) return false;
  if (!fresh) {
    // Ours only if both tables answer with every column.
    for (const char* probe :
         {"SELECT id, session_id, frame, game_time, wall_time, category, event_id, value, fields "
          "FROM events LIMIT 0",
          "SELECT id, started_game, started_wall, ended_game, ended_wall FROM sessions LIMIT 0"}) {
      rc = sqlite3_prepare_v2(db_, probe, -1, &s, nullptr);
      sqlite3_finalize(s);
      if (rc != SQLITE_OK) return false;
    }
  }
  // WAL: the writer never waits for readers; NORMAL: a commit costs no fsync.
  s = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  bool wal = rc == SQLITE_ROW &&
             std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "wal";
  sqlite3_finalize(s);
  if (!wal) Fail("cannot switch to WAL mode");
  Exec("PRAGMA synchronous=NORMAL");
  if (fresh) CreateSchema();  // after the switch: NORMAL spares its fsyncs
  return true;
}

void AnalyticsDb::CreateSchema() {
  Exec("BEGIN");
  Exec(kSchema);
  Exec("COMMIT");
}

void AnalyticsDb::Prepare() {
  auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    if (sqlite3_prepare_v2(db_, sql, -1, out, nullptr) != SQLITE_OK) Fail("cannot prepare");
  };
  prepare(
      "INSERT INTO events(session_id, frame, game_time, wall_time, category, event_id, value, "
      "fields) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
      &insertEvent_);
  prepare("INSERT INTO sessions(id, started_game, started_wall) VALUES(?, ?, ?)", &insertSession_);
  // Numbered as the start's: a session's id, game time and wall time.
  prepare("UPDATE sessions SET ended_game = ?2, ended_wall = ?3 WHERE id = ?1", &endSession_);
}

void AnalyticsDb::Close() {
  for (sqlite3_stmt** s : {&insertEvent_, &insertSession_, &endSession_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  sqlite3_close(db_);  // closing the last connection checkpoints the WAL
  db_ = nullptr;
}

int64_t AnalyticsDb::LastSessionId() {
  sqlite3_stmt* s = nullptr;
  int64_t id = 0;
  if (sqlite3_prepare_v2(db_, "SELECT coalesce(max(id), 0) FROM sessions", -1, &s, nullptr) !=
      SQLITE_OK)
    Fail("cannot read the sessions");
  if (sqlite3_step(s) == SQLITE_ROW) id = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return id;
}

void AnalyticsDb::Write(const std::vector<AnalyticsRow>& rows) {
  Exec("BEGIN");
  for (const AnalyticsRow& row : rows) {
    sqlite3_stmt* s = nullptr;
    switch (row.kind) {
      case AnalyticsRow::Kind::Event:
        s = insertEvent_;
        BindSession(s, 1, row.session);
        sqlite3_bind_int64(s, 2, row.frame);
        sqlite3_bind_double(s, 3, row.gameTime);
        sqlite3_bind_double(s, 4, row.wallTime);
        BindText(s, 5, row.category);
        BindText(s, 6, row.eventId);
        BindValue(s, 7, row.value);
        BindText(s, 8, row.fields);
        break;
      case AnalyticsRow::Kind::SessionStart:
      case AnalyticsRow::Kind::SessionEnd:
        s = row.kind == AnalyticsRow::Kind::SessionStart ? insertSession_ : endSession_;
        BindSession(s, 1, row.session);
        sqlite3_bind_double(s, 2, row.gameTime);
        sqlite3_bind_double(s, 3, row.wallTime);
        break;
    }
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) {
      std::string message = sqlite3_errmsg(db_);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw AnalyticsDbError(fmt::format("cannot write {}: {}", file_.string(), message));
    }
  }
  Exec("COMMIT");
}

void AnalyticsDb::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return;
  std::string message = error ? error : sqlite3_errmsg(db_);
  sqlite3_free(error);
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  throw AnalyticsDbError(fmt::format("cannot write {}: {}", file_.string(), message));
}

void AnalyticsDb::Fail(std::string_view what) {
  std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
  Close();
  throw AnalyticsDbError(fmt::format("{} {}: {}", what, file_.string(), message));
}

}  // namespace fw
