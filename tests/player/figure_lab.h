// A headless engine on the player fixtures (a zero-gravity figure rig, a target
// zone), stepped one physics step at a time, with the run's trace at hand.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/trace.h"
#include "player/player_bf.h"
#include "test_support/engine_lab.h"

void RegisterPlayerComponents(fw::ComponentRegistry& r);
void RegisterLevelComponents(fw::ComponentRegistry& r);
void RegisterEconomyComponents(fw::ComponentRegistry& r);

namespace fw::testing {

// Counts physics steps: the engine runs every FixedUpdate, then the step.
class StepCounter : public Component {
  FW_COMPONENT(StepCounter)
 public:
  static void Describe(TypeBuilder<StepCounter>&) {}
  void FixedUpdate() override { ++steps; }
  int steps = 0;
};

class FigureLab : public EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    ComponentRegistry& r = ComponentRegistry::Global();
    RegisterPlayerComponents(r);
    RegisterLevelComponents(r);
    RegisterEconomyComponents(r);
  }

  void Open(const std::string& scene) {
    assets_ = FW_TEST_FIXTURES "/player";
    player_ = nullptr;
    NewEngine();
    Log::SetEnabled(true);
    engine_->LoadSceneNow(scene);
    counter_ = engine_->CreateObject("Steps").AddComponent<StepCounter>();
    if (GameObject* o = engine_->Find("Player")) player_ = o->GetComponent<PlayerBF>();
  }

  void RunFrame() { engine_->RunFrame((engine_->frameCount() + 1) / 60.0); }
  // Frames until `n` more physics steps have run (one step at most per frame).
  void RunSteps(int n) {
    for (int target = counter_->steps + n; counter_->steps < target;) RunFrame();
  }
  // Frames until game time reaches `seconds`.
  void RunUntil(double seconds) {
    while (engine_->time() < seconds) RunFrame();
  }

  GameObject& Object(const std::string& path) {
    GameObject* o = engine_->Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  // Root objects of that name on show (ready effect copies wait switched off).
  int CountRoots(const std::string& name) const {
    int n = 0;
    for (GameObject* o : engine_->rootObjects())
      n += o->name() == name && !o->destroyed() && o->activeSelf();
    return n;
  }

  // Trace lines of one kind, optionally only those whose `field` equals `value`.
  std::vector<nlohmann::json> Trace(const std::string& kind, const std::string& field = "",
                                    const nlohmann::json& value = nullptr) {
    engine_->trace().Flush();
    std::vector<nlohmann::json> out;
    for (nlohmann::json& j : ReadTrace(TracePath(), kind))
      if (field.empty() || j[field] == value) out.push_back(std::move(j));
    return out;
  }
  size_t LogCount(const std::string& message) { return Trace("log", "message", message).size(); }
  std::vector<std::string> LogsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const nlohmann::json& j : Trace("log")) {
      std::string m = j["message"];
      if (m.rfind(prefix, 0) == 0) out.push_back(m);
    }
    return out;
  }

  StepCounter* counter_ = nullptr;
  PlayerBF* player_ = nullptr;
};

}  // namespace fw::testing
