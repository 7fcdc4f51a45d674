// The analytics writer thread: the main thread hands it stamped rows, it stores
// each batch that has gathered meanwhile in one transaction. After a write error
// it stores nothing more; failed() and error() tell the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/analytics_row.h"

namespace fw {

class AnalyticsDb;

class AnalyticsWriter {
 public:
  explicit AnalyticsWriter(std::unique_ptr<AnalyticsDb> db);
  ~AnalyticsWriter();  // Close()
  AnalyticsWriter(const AnalyticsWriter&) = delete;
  AnalyticsWriter& operator=(const AnalyticsWriter&) = delete;

  // One producer thread at a time (the engine's main thread).
  void Push(AnalyticsRow row);
  // Returns once every row pushed before it is stored, or the writer has failed.
  void Flush();
  // Flushes, stops the thread and closes the database. Repeatable.
  void Close();
  bool failed() const { return failed_; }
  std::string error() const;  // why it failed

 private:
  void Run();

  std::unique_ptr<AnalyticsDb> db_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;     // rows to write, or closing
  std::condition_variable written_;  // a batch is done
  std::vector<AnalyticsRow> pending_;
  uint64_t pushed_ = 0;
  uint64_t stored_ = 0;  // rows written or dropped after a failure
  bool closing_ = false;
  std::atomic<bool> failed_ = false;
  std::string error_;
  std::thread thread_;
};

}  // namespace fw
