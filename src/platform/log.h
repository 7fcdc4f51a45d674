// The engine's log: information, warning and error lines with an on/off switch
// for information and warnings (each engine starts it in its build's state, on
// only in development builds). Every line that passes also goes to the trace.
// Lines from other threads are handed to the main thread and written at the
// frame's callback-queue step, in order. Engine errors bypass the switch.
#pragma once

#include <string_view>

namespace fw {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);
  // The engine's own failures (broken files, scene errors, bad flags): always to
  // stderr and the trace, whatever the switch says.
  static void EngineError(std::string_view message);

  static bool enabled();
  static void SetEnabled(bool on);
  // Mirror lines to stdout/stderr (desktop and headless runners: on; tests: off).
  static void SetEcho(bool on);

  // The engine's thread; lines from other threads wait for DrainThreadLines.
  static void SetMainThread();
  // Main thread, once a frame: writes the lines other threads logged, in order.
  static void DrainThreadLines();
};

}  // namespace fw
