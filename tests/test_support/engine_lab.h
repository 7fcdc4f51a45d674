// A headless engine on scene and template files that a test writes into its own
// temporary assets folder, with the run's trace and the data folder at hand.
// Every platform component is registered; fixtures add the game's.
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
    c.assets = dir_.path() / "assets";
    c.dataDir = dir_.path() / "data";
    c.tracePath = dir_.path() / "trace.jsonl";
    return c;
  }
  // A new engine on the same data folder: a launch, or a restart of the last one.
  Engine& NewEngine() {
    engine_.reset();
    engine_ = std::make_unique<Engine>(Config());
    return *engine_;
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) engine_->RunFrame((engine_->frameCount() + 1) / 60.0);
  }
  std::vector<nlohmann::json> Trace(std::initializer_list<const char*> kinds) {
    engine_->trace().Flush();
    return TraceLines(dir_.path() / "trace.jsonl", kinds);
  }

  TempDir dir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace fw::testing
