// Reads a run's trace back: one JSON object a line.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace fw::testing {

// Every line as written, or the lines of one kind only.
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

// The lines of the given kinds, without the common `frame`, `time` and `real` members.
inline std::vector<nlohmann::json> TraceLines(const std::filesystem::path& file,
                                              std::initializer_list<const char*> kinds) {
  std::vector<nlohmann::json> out;
  for (nlohmann::json& j : ReadTrace(file)) {
    bool wanted = false;
    for (const char* k : kinds) wanted = wanted || j["kind"] == k;
    if (!wanted) continue;
    for (const char* common : {"frame", "time", "real"}) j.erase(common);
    out.push_back(std::move(j));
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
