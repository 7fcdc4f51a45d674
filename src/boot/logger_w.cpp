// The shared switchable logger.
#include "boot/logger_w.h"

#include "platform/log.h"

// Creates the shared logger by double-checked locking, so calls after the first cost one atomic
// load and no lock.
std::atomic<LoggerW*> LoggerW::_instance{nullptr};
std::mutex LoggerW::obj;

LoggerW& LoggerW::INSTANCE() {
  if (LoggerW* existing = _instance.load(std::memory_order_acquire)) return *existing;
  std::lock_guard lock(obj);
  // Looked up again because another thread may have created it while this one waited for the lock.
  LoggerW* created = _instance.load(std::memory_order_relaxed);
  if (!created) {
    created = new LoggerW();  // never freed: it serves the whole process
    _instance.store(created, std::memory_order_release);
  }
  return *created;
}

void LoggerW::DebugLog(std::string_view message) {
  if (open) fw::Log::Info(message);
}
