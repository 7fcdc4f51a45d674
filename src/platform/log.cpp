// The engine's log: the switch, the echo to stdout/stderr, the trace's `log`
// lines, and the hand-over of other threads' lines to the main thread.
#include "platform/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/trace.h"

namespace fw {

namespace {

struct QueuedLine {
  LogLevel level;
  std::string message;
  bool echoed;  // already on stderr (an engine error)
};

std::atomic<bool> gEnabled{true};
std::atomic<bool> gEcho{false};
std::atomic<std::thread::id> gMainThread{};  // unset: every thread counts as main
std::mutex gQueueMutex;
std::vector<QueuedLine> gQueue;

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "error";
}

bool OnMainThread() {
  std::thread::id main = gMainThread.load();
  return main == std::thread::id() || main == std::this_thread::get_id();
}

// Info to stdout as it is; warnings and errors to stderr with their level.
void Echo(LogLevel level, std::string_view message) {
  std::FILE* out = level == LogLevel::Info ? stdout : stderr;
  flockfile(out);  // one whole line, also when a worker thread echoes
  if (level != LogLevel::Info) std::fprintf(out, "%s: ", LevelName(level));
  std::fwrite(message.data(), 1, message.size(), out);
  std::fputc('\n', out);
  funlockfile(out);
}

// Main thread only: the trace belongs to the current engine.
void Emit(LogLevel level, std::string_view message, bool echo) {
  if (echo) Echo(level, message);
  if (Engine* engine = Engine::CurrentOrNull(); engine && engine->trace().enabled()) {
    engine->trace().Write("log", {{"level", LevelName(level)}, {"message", message}});
    if (level == LogLevel::Error) engine->trace().Flush();  // kept even if the run dies next
  }
}

void Enqueue(LogLevel level, std::string_view message, bool echoed) {
  std::lock_guard lock(gQueueMutex);
  gQueue.push_back({level, std::string(message), echoed});
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  // The switch silences information and warnings; errors always go out.
  if (!gEnabled && level != LogLevel::Error) return;
  if (OnMainThread())
    Emit(level, message, gEcho);
  else
    Enqueue(level, message, false);
}

void Log::EngineError(std::string_view message) {
  if (OnMainThread()) {
    Emit(LogLevel::Error, message, true);
    return;
  }
  // Reaches stderr at once, in case no frame ever drains it; traced at step 8.
  Echo(LogLevel::Error, message);
  Enqueue(LogLevel::Error, message, true);
}

void Log::DrainThreadLines() {
  std::vector<QueuedLine> lines;
  {
    std::lock_guard lock(gQueueMutex);
    lines.swap(gQueue);
  }
  for (const QueuedLine& l : lines) Emit(l.level, l.message, gEcho && !l.echoed);
}

bool Log::enabled() { return gEnabled; }
void Log::SetEnabled(bool on) { gEnabled = on; }
void Log::SetEcho(bool on) { gEcho = on; }
void Log::SetMainThread() { gMainThread = std::this_thread::get_id(); }

}  // namespace fw
