// A headless engine on the level fixtures (three marker levels, the screens of
// the game scene, a sound manager and a recording ad manager), run frame by
// frame on the virtual clock, with the run's trace at hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/base_ads_manager.h"
#include "level/game_manager.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/prefs_store.h"
#include "platform/trace.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"

void RegisterGameComponents(fw::ComponentRegistry& r);

namespace fw::testing {

// Notes each interstitial request: its frame, the scene then active and the
// stored "Level" at that moment.
class RecordingAdsManager : public BaseAdsManager {
  FW_COMPONENT(RecordingAdsManager)
 public:
  static void Describe(TypeBuilder<RecordingAdsManager>& t) { t.Inherit<BaseAdsManager>(); }
  struct Request {
    int frame;
    std::string scene;
    int level;
  };
  std::vector<Request> requests;
  void ShowInterstitialDirectly() override {
    Engine& e = Engine::Current();
    requests.push_back({e.frameCount(), e.activeSceneName(), Prefs::GetInt("Level", 0)});
  }
};

class LevelLab : public EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    ComponentRegistry& r = ComponentRegistry::Global();
    RegisterGameComponents(r);
    r.Add<RecordingAdsManager>();
    assets_ = FW_TEST_FIXTURES "/level";
  }

  // A new engine (fresh shared state) with `prefs` stored before `scene` opens.
  void Open(const std::string& scene, const std::vector<std::pair<std::string, int>>& prefs = {}) {
    EngineConfig c = Config();
    c.dataDir = dir_.path() / ("data" + std::to_string(++opened_));
    NewEngine(c);
    Log::SetEnabled(true);
    for (const auto& [key, value] : prefs) engine_->prefs().SetInt(key, value);
    engine_->LoadSceneNow(scene);
  }

  void RunFrame() { engine_->RunFrame((engine_->frameCount() + 1) / 60.0); }
  // Frames until real time reaches `seconds`.
  void RunUntilReal(double seconds) {
    while (engine_->realTime() + 1e-9 < seconds) RunFrame();
  }
  void RunUntilGame(double seconds) {
    while (engine_->time() + 1e-9 < seconds) RunFrame();
  }

  GameManager& Controller() { return **GameManager::instance; }
  GameObject& Object(const std::string& path) {
    GameObject* o = engine_->Find(path);
    if (!o) throw std::runtime_error("no active object " + path);
    return *o;
  }
  RecordingAdsManager& Ads() {
    return dynamic_cast<RecordingAdsManager&>(**BaseAdsManager::INSTANCE);
  }

  std::vector<nlohmann::json> Trace(const std::string& kind = {}) {
    engine_->trace().Flush();
    return ReadTrace(TracePath(), kind);
  }
  // Trace lines of `kind` whose `field` equals `value`.
  std::vector<nlohmann::json> Trace(const std::string& kind, const std::string& field,
                                    const nlohmann::json& value) {
    std::vector<nlohmann::json> out;
    for (auto& j : Trace(kind))
      if (j.value(field, nlohmann::json()) == value) out.push_back(j);
    return out;
  }
  size_t LogCount(const std::string& message) { return Trace("log", "message", message).size(); }
  // Values written to `key` once the scene runs, in order.
  std::vector<int> PrefWrites(const std::string& key) {
    std::vector<int> out;
    for (auto& j : Trace("pref", "key", key))
      if (j["frame"] > 0) out.push_back(j["value"].get<int>());
    return out;
  }

  int opened_ = 0;
};

}  // namespace fw::testing
