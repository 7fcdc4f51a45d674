// The run's trace: one JSON object a line with `frame`, `time` (game seconds),
// `real` (real seconds) and `kind`, then the kind's own fields. Main thread only.
//
// Lines are buffered and reach the file at the end of every frame that wrote
// some (EndFrame) and at once for error lines, so a run that is killed keeps its
// trace up to its last frame. A file that cannot be written is one engine error;
// the trace then stops and `failed()` tells the runner to exit with status 1.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace fw {

class Engine;

class Trace {
 public:
  Trace(const Engine& engine, const std::filesystem::path& file);  // empty path: disabled
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool enabled() const { return fd_ >= 0 && !failed_; }
  bool failed() const { return failed_; }
  // `fields` is an object whose members follow the four common ones, in order.
  void Write(std::string_view kind, const nlohmann::ordered_json& fields);
  // Writes the buffered lines to the file.
  void Flush();
  // The end of a frame: flushes when the frame wrote anything.
  void EndFrame() { Flush(); }

 private:
  const Engine& engine_;
  std::filesystem::path file_;
  int fd_ = -1;
  std::string pending_;
  bool failed_ = false;
};

}  // namespace fw
