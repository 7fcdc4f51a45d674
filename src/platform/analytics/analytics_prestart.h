// Opening the analytics database on a worker thread at process start, while the
// window opens, so that the SDK's first initialisation does not wait for SQLite
// (a new database costs several disk syncs). Main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/analytics/analytics_db.h"

namespace fw {

struct PrestartedAnalyticsDb {
  std::unique_ptr<AnalyticsDb> db;  // null when it could not be opened
  int64_t lastSessionId = 0;
  std::vector<std::string> logLines;  // what the open had to say, for the main thread to log
  std::string error;                  // the AnalyticsDbError's message when db is null
};

// Starts opening `file` (the default SQLite file layer). At most one at a time.
void PrestartAnalyticsDb(const std::filesystem::path& file);
// The database prestarted for `file`, once it is open; empty when none was.
std::optional<PrestartedAnalyticsDb> TakePrestartedAnalyticsDb(const std::filesystem::path& file);

}  // namespace fw
