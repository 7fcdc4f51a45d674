// A headless engine on scene and template files that a test writes into its own
// temporary assets folder (or on another assets folder it names), with the
// run's trace and the data folder at hand. Every platform component is
// registered; fixtures add the game's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/trace.h"
#include "test_support/temp_dir.h"
#include "test_support/trace_reader.h"

namespace fw::testing {

class EngineLab : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPlatformComponents(ComponentRegistry::Global()); }

  void WriteAsset(const std::string& path, const std::string& text) {
    std::filesystem::path file = dir_.path() / "assets" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  void WriteScene(const std::string& name, const std::string& objects) {
    WriteAsset("scenes/" + name + ".json", R"({"objects": [)" + objects + "]}");
  }

  EngineConfig Config() const {
    EngineConfig c;
    c.assets = assets_.empty() ? dir_.path() / "assets" : assets_;
    c.dataDir = dir_.path() / "data";
    c.tracePath = dir_.path() / "trace.jsonl";
    return c;
  }
  // A new engine on the same data folder: a launch, or a restart of the last one.
  Engine& NewEngine() { return NewEngine(Config()); }
  Engine& NewEngine(EngineConfig config) {
    engine_.reset();  // the last engine ends before the next begins
    engine_ = std::make_unique<Engine>(std::move(config));
    return *engine_;
  }
  std::filesystem::path TracePath() const { return dir_.path() / "trace.jsonl"; }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) engine_->RunFrame((engine_->frameCount() + 1) / 60.0);
  }
  std::vector<nlohmann::json> Trace(std::initializer_list<const char*> kinds) {
    engine_->trace().Flush();
    return TraceLines(TracePath(), kinds);
  }

  TempDir dir_;
  std::filesystem::path assets_;  // empty: the test's own folder
  std::unique_ptr<Engine> engine_;
};

}  // namespace fw::testing
