// The run's trace: one JSON object a line with `frame`, `time` (game seconds),
// `real` (real seconds) and `kind`, then the kind's own fields. Main thread only.
#pragma once

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

namespace fw {

class Engine;

class Trace {
 public:
  Trace(const Engine& engine, const std::filesystem::path& file);  // empty path: disabled
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool enabled() const { return out_ != nullptr; }
  // `fields` is an object whose members follow the four common ones, in order.
  void Write(std::string_view kind, const nlohmann::ordered_json& fields);
  void Flush();

 private:
  const Engine& engine_;
  std::FILE* out_ = nullptr;
};

}  // namespace fw
