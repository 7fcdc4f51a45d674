// `--frame-times FILE`: one CSV row a frame, `frame,total_ms,sim_ms,ui_ms,draw_ms`,
// to find the frames that hitch. `total_ms` runs from the frame's start to the
// next frame's (pacing and the wait for the display included); `sim_ms` is the
// engine's frame, `ui_ms` the screen controls' layout and drawing, `draw_ms` the
// rest of drawing and presenting. Main thread.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace fw::app {

class FrameTimes {
 public:
  // Throws UsageError when the file cannot be made.
  explicit FrameTimes(const std::filesystem::path& file);
  ~FrameTimes();
  FrameTimes(const FrameTimes&) = delete;
  FrameTimes& operator=(const FrameTimes&) = delete;

  void Write(int frame, double totalMs, double simMs, double uiMs, double drawMs);
  // Closes the file; false (with one engine error) when a write failed.
  bool Close();

  // Milliseconds since it was made, and since the last lap.
  class Stopwatch {
   public:
    double Lap();
    double Total() const;

   private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lap_ = start_;
  };

 private:
  std::filesystem::path path_;
  std::FILE* file_;
  bool failed_ = false;
};

}  // namespace fw::app
