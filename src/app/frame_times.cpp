// The frame-times CSV file.
#include "app/frame_times.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "app/options.h"
#include "platform/log.h"

namespace fw::app {

namespace {
double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}
}  // namespace

FrameTimes::FrameTimes(const std::filesystem::path& file)
    : path_(file), file_(std::fopen(file.c_str(), "w")) {
  if (!file_)
    throw UsageError(
        fmt::format("--frame-times: cannot write {}: {}", file.string(), std::strerror(errno)));
  failed_ = std::fputs("frame,total_ms,sim_ms,ui_ms,draw_ms\n", file_) < 0;
}

FrameTimes::~FrameTimes() { Close(); }

void FrameTimes::Write(int frame, double totalMs, double simMs, double uiMs, double drawMs) {
  // A row after Close or after a failed write is dropped, so a later success cannot clear the
  // first failure.
  if (!file_ || failed_) return;
  // Buffered by stdio: no system call in most frames.
  failed_ =
      std::fprintf(file_, "%d,%.3f,%.3f,%.3f,%.3f\n", frame, totalMs, simMs, uiMs, drawMs) < 0;
}

bool FrameTimes::Close() {
  // A repeated call, such as the destructor's after an explicit Close, returns the same result
  // without a second report.
  if (!file_) return !failed_;
  // fclose flushes the buffered rows, so a write error may first show here. It stands left of the
  // || so that the file is closed even after an earlier failure.
  failed_ = std::fclose(file_) != 0 || failed_;
  file_ = nullptr;
  if (failed_) Log::EngineError(fmt::format("cannot write frame times to {}", path_.string()));
  return !failed_;
}

double FrameTimes::Stopwatch::Lap() {
  // One reading ends this lap and starts the next, so laps adjoin without a gap.
  Clock::time_point now = Clock::now();
  double ms = Ms(now - lap_);
  lap_ = now;
  return ms;
}

double FrameTimes::Stopwatch::Total() const { return Ms(Clock::now() - start_); }

}  // namespace fw::app
