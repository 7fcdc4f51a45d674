// A headless engine on scene and template files that a test writes into its own
// temporary assets folder, with the run's trace and the data folder at hand.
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
#include "platform/prefs_store.h"
#include "platform/trace.h"
#include "test_support/temp_dir.h"
#include "test_support/trace_lines.h"

void RegisterPlayerComponents(fw::ComponentRegistry& r);
void RegisterEconomyComponents(fw::ComponentRegistry& r);

namespace fw::testing {

class EconomyLab : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformComponents(ComponentRegistry::Global());
    RegisterPlayerComponents(ComponentRegistry::Global());
    RegisterEconomyComponents(ComponentRegistry::Global());
  }

  void WriteAsset(const std::string& path, const std::string& text) {
    std::filesystem::path file = dir_.path() / "assets" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  void WriteScene(const std::string& name, const std::string& objects) {
    WriteAsset("scenes/" + name + ".json", R"({"objects": [)" + objects + "]}");
  }

  // A new engine on the same data folder: a launch, or a restart of the last one.
  Engine& Launch() {
    engine_.reset();
    EngineConfig c;
    c.assets = dir_.path() / "assets";
    c.dataDir = dir_.path() / "data";
    c.tracePath = dir_.path() / "trace.jsonl";
    engine_ = std::make_unique<Engine>(c);
    return *engine_;
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) engine_->RunFrame((engine_->frameCount() + 1) / 60.0);
  }

  // Live components of type T, in every scene and among the survivors.
  template <class T>
  int Count() const {
    int n = 0;
    for (Component* c : engine_->liveComponents()) n += dynamic_cast<T*>(c) != nullptr;
    return n;
  }
  // What is on disk now, as the next launch would read it.
  PrefsStore OnDisk() const { return PrefsStore(dir_.path() / "data" / "prefs.json"); }
  std::vector<nlohmann::json> Trace(std::initializer_list<const char*> kinds) {
    engine_->trace().Flush();
    return TraceLines(dir_.path() / "trace.jsonl", kinds);
  }

  TempDir dir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace fw::testing
