// The analytics writer thread: batches out of a locked list, one transaction each.
#include "platform/analytics/analytics_writer.h"

#include "platform/analytics/analytics_db.h"

namespace fw {

// Members are built in declaration order and thread_ is declared last, so the mutex, conditions
// and list exist before Run starts on the new thread.
AnalyticsWriter::AnalyticsWriter(std::unique_ptr<AnalyticsDb> db)
    : db_(std::move(db)), thread_([this] { Run(); }) {}

AnalyticsWriter::~AnalyticsWriter() { Close(); }

void AnalyticsWriter::Push(AnalyticsRow row) {
  bool wasIdle;
  {
    std::lock_guard lock(mutex_);
    // A row refused here is not counted in pushed_, so Flush never waits for it.
    if (failed_ || closing_) return;
    wasIdle = pending_.empty();
    pending_.push_back(std::move(row));
    ++pushed_;
  }
  // Only the first row of a batch wakes the writer: the rest ride along.
  if (wasIdle) wake_.notify_one();
}

void AnalyticsWriter::Flush() {
  std::unique_lock lock(mutex_);
  // The target is fixed on entry, so rows pushed later by the producer cannot prolong the wait.
  uint64_t target = pushed_;
  written_.wait(lock, [&] { return stored_ >= target || failed_; });
}

void AnalyticsWriter::Close() {
  {
    std::lock_guard lock(mutex_);
    // A repeated call finds the thread already joined and has nothing left to do.
    if (closing_ && !thread_.joinable()) return;
    closing_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  // Run uses db_ without the lock, so the database may be closed only after the join.
  db_.reset();
}

std::string AnalyticsWriter::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void AnalyticsWriter::Run() {
  std::vector<AnalyticsRow> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return !pending_.empty() || closing_; });
    // Closing alone does not end the loop: rows still pending are taken and written first, and the
    // next pass returns.
    if (pending_.empty()) return;  // closing, everything written
    batch.swap(pending_);
    // The write runs unlocked, so Push is not held up by the disk.
    lock.unlock();
    std::string error;
    try {
      db_->Write(batch);
    } catch (const std::exception& e) {
      error = e.what();
    }
    lock.lock();
    stored_ += batch.size();
    batch.clear();
    if (!error.empty()) {
      error_ = std::move(error);
      failed_ = true;
      // Rows pushed during the failed write are dropped too, yet must count for Flush: with 3 rows
      // in the batch and 2 pushed meanwhile, stored_ goes from 3 to 5.
      stored_ = pushed_;
      pending_.clear();
    }
    written_.notify_all();
    if (failed_) return;
  }
}

}  // namespace fw
