// Reads a run's trace back: the lines of the given kinds, without the common
// `frame`, `time` and `real` members.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fw::testing {

inline std::vector<nlohmann::json> TraceLines(const std::filesystem::path& file,
                                              std::initializer_list<const char*> kinds) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    bool wanted = false;
    for (const char* k : kinds) wanted = wanted || j["kind"] == k;
    if (!wanted) continue;
    for (const char* common : {"frame", "time", "real"}) j.erase(common);
    out.push_back(j);
  }
  return out;
}

}  // namespace fw::testing
