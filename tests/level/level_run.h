// Runs the built `fennwick` binary headless on the shipped "Game" scene with an
// input script, in a temporary folder, and reads its trace back.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"
#include "test_support/trace_reader.h"

namespace fw::testing {

class LevelRun {
 public:
  // `script` is the input script's text; `extra` more flags (watches).
  LevelRun(int level, const std::string& script, double seconds,
           const std::vector<std::string>& extra = {}) {
    std::ofstream(dir_.path() / "input.txt") << script;
    std::string cmd =
        std::string(FW_BINARY) + " --headless --scene Game --seconds " + std::to_string(seconds) +
        " --set-pref SelectedLevel=" + std::to_string(level) + " --data-dir " + Path("data") +
        " --input " + Path("input.txt") + " --trace " + Path("trace.jsonl");
    for (const std::string& e : extra) cmd += " '" + e + "'";
    cmd += " >" + Path("out.txt") + " 2>&1 </dev/null";
    int rc = std::system(cmd.c_str());
    status_ = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    trace_ = ReadTrace(dir_.path() / "trace.jsonl");
  }

  int status() const { return status_; }
  const std::vector<nlohmann::json>& trace() const { return trace_; }

  // Lines of `kind` (and `field` == `value` when given), in order.
  std::vector<nlohmann::json> Lines(const std::string& kind, const std::string& field = {},
                                    const nlohmann::json& value = nullptr) const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& j : trace_)
      if (j["kind"] == kind && (field.empty() || j.value(field, nlohmann::json()) == value))
        out.push_back(j);
    return out;
  }
  std::vector<nlohmann::json> Logs(const std::string& message) const {
    return Lines("log", "message", message);
  }
  std::vector<nlohmann::json> Prefs(const std::string& key) const {
    return Lines("pref", "key", key);
  }
  bool Won() const { return !Lines("scene", "name", "GameWin").empty(); }
  // Index in the trace of the first line matching, or -1.
  int IndexOf(const std::string& kind, const std::string& field, const nlohmann::json& value,
              int from = 0) const {
    for (size_t i = static_cast<size_t>(from); i < trace_.size(); ++i)
      if (trace_[i]["kind"] == kind && trace_[i].value(field, nlohmann::json()) == value)
        return static_cast<int>(i);
    return -1;
  }

 private:
  std::string Path(const std::string& name) const {
    return "'" + (dir_.path() / name).string() + "'";
  }

  TempDir dir_;
  int status_ = -1;
  std::vector<nlohmann::json> trace_;
};

}  // namespace fw::testing
