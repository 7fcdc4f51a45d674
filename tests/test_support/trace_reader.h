// Reads a run's trace back: one JSON object a line, optionally of one kind only.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace fw::testing {

inline std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file,
                                             std::string_view kind = {}) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (kind.empty() || j.value("kind", "") == kind) out.push_back(std::move(j));
  }
  return out;
}

// The `message` of every `log` line, in order.
inline std::vector<std::string> TracedLogMessages(const std::filesystem::path& file) {
  std::vector<std::string> out;
  for (const auto& j : ReadTrace(file, "log")) out.push_back(j.value("message", ""));
  return out;
}

}  // namespace fw::testing
