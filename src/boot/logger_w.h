// A logger with an on/off switch in front of the engine's log, reachable from
// any thread through one shared instance that lives for the whole process.
#pragma once

#include <atomic>
#include <mutex>
#include <string_view>

class LoggerW {
 public:
  // The shared instance, created on first use; exactly one per process.
  static LoggerW& INSTANCE();

  // An information line on the engine's log while `open`; nothing otherwise.
  void DebugLog(std::string_view message);
  void OpenLogger() { open = true; }
  void CloseLogger() { open = false; }

  static void Log(std::string_view message) { INSTANCE().DebugLog(message); }
  static void Open() { INSTANCE().OpenLogger(); }
  static void Close() { INSTANCE().CloseLogger(); }

  // Atomic: any thread may switch it or log.
  std::atomic<bool> open{true};

 private:
  LoggerW() = default;

  static std::atomic<LoggerW*> _instance;
  static std::mutex obj;  // guards creation of _instance
};
