// The analytics database opened ahead of its first use.
#include "platform/analytics/analytics_prestart.h"

#include <future>

namespace fw {

namespace {

// Opens the analytics database on a background thread and hands the result over once, to a caller
// naming the same file. Log lines and the error text travel inside the result, so the caller can
// report them on its own thread.
struct Pending {
  std::filesystem::path file;
  std::future<PrestartedAnalyticsDb> result;
};
std::optional<Pending> gPending;

PrestartedAnalyticsDb Open(const std::filesystem::path& file) {
  PrestartedAnalyticsDb out;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);  // a failure shows at the open
  try {
    out.db = std::make_unique<AnalyticsDb>(
        file, "", [&out](const std::string& line) { out.logLines.push_back(line); });
    out.lastSessionId = out.db->LastSessionId();
  } catch (const AnalyticsDbError& e) {
    out.db.reset();
    out.error = e.what();
  }
  return out;
}

}  // namespace

void PrestartAnalyticsDb(const std::filesystem::path& file) {
  if (gPending) return;
  gPending = Pending{file, std::async(std::launch::async, [file] { return Open(file); })};
}

std::optional<PrestartedAnalyticsDb> TakePrestartedAnalyticsDb(const std::filesystem::path& file) {
  if (!gPending || gPending->file != file) return std::nullopt;
  // Blocks until the background open has finished. A request for another file returned above and
  // left the pending one in place.
  PrestartedAnalyticsDb out = gPending->result.get();
  gPending.reset();
  return out;
}

}  // namespace fw
