// A headless engine on screen scenes that a test writes into its own temporary
// assets folder: every component type registered, a sound manager with short
// tones, the ads configuration, the trace and the data folder at hand.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boot/register_components.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/prefs.h"
#include "platform/trace.h"
#include "test_support/temp_dir.h"
#include "test_support/trace_lines.h"
#include "test_support/wav_file.h"

namespace fw::testing {

class ScreenLab : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformComponents(ComponentRegistry::Global());
    RegisterGameComponents(ComponentRegistry::Global());
  }

  void WriteAsset(const std::string& path, const std::string& text) {
    std::filesystem::path file = dir_.path() / "assets" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  void WriteScene(const std::string& name, const std::string& objects) {
    WriteAsset("scenes/" + name + ".json", R"({"objects": [)" + objects + "]}");
  }
  // The ads configuration asset with these protection values.
  void WriteAdsSetting(float protectionSeconds, bool protect) {
    WriteAsset("resources/Zubra/AdsSetting.json",
               fmt::format(R"({{"type": "AdsInfoSetting", "appOpenAdsProtectionCd": {},
                               "needAppOpenAdsProtection": {}}})",
                           protectionSeconds, protect));
  }
  // A root "Sound" with a sound manager whose slots play short tones.
  std::string SoundObject() {
    std::string slots;
    for (const char* name : {"button", "Menu", "GameWin"}) {
      WriteToneWav(dir_.path() / "assets" / "audio" / (std::string(name) + ".wav"), 0.5);
      slots += fmt::format(R"(, "{0}": {{"clip": {{"asset": "audio/{0}.wav"}}}})", name);
    }
    return R"({"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager")" +
           slots + "}]}";
  }

  EngineConfig Config() {
    EngineConfig c;
    c.assets = dir_.path() / "assets";
    c.dataDir = dir_.path() / "data";
    c.tracePath = dir_.path() / "trace.jsonl";
    return c;
  }
  // A new engine with these stored ints, opening `scene`.
  Engine& Launch(const std::string& scene, const std::map<std::string, int>& prefs = {}) {
    engine_.reset();
    engine_ = std::make_unique<Engine>(Config());
    for (const auto& [key, value] : prefs) Prefs::SetInt(key, value);
    engine_->LoadSceneNow(scene);
    return *engine_;
  }

  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) engine_->RunFrame((engine_->frameCount() + 1) / 60.0);
  }
  // Runs until the frame whose real time is `seconds` (1/60 s a frame).
  void RunTo(double seconds) {
    while (engine_->frameCount() < static_cast<int>(seconds * 60 + 0.5)) RunFrames(1);
  }
  std::vector<nlohmann::json> Trace(std::initializer_list<const char*> kinds) {
    engine_->trace().Flush();
    return TraceLines(dir_.path() / "trace.jsonl", kinds);
  }
  // The names of the scenes opened so far, in order.
  std::vector<std::string> Scenes() {
    std::vector<std::string> names;
    for (const auto& line : Trace({"scene"})) names.push_back(line["name"]);
    return names;
  }
  template <class C>
  C& Get(const std::string& path) {
    GameObject* o = engine_->Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    C* c = o->GetComponent<C>();
    if (!c) throw std::runtime_error(path + " has no " + std::string(C::kTypeName));
    return *c;
  }

  TempDir dir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace fw::testing
