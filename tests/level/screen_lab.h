// The engine lab for screen scenes: every component type registered, a sound
// manager with short tones and the ads configuration at hand.
#pragma once

#include <fmt/format.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "boot/register_components.h"
#include "platform/prefs.h"
#include "test_support/engine_lab.h"
#include "test_support/wav_file.h"

namespace fw::testing {

class ScreenLab : public EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    RegisterGameComponents(ComponentRegistry::Global());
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

  // A new engine with these stored ints, opening `scene`.
  Engine& Launch(const std::string& scene, const std::map<std::string, int>& prefs = {}) {
    NewEngine();
    for (const auto& [key, value] : prefs) Prefs::SetInt(key, value);
    engine_->LoadSceneNow(scene);
    return *engine_;
  }

  // Runs until the frame whose real time is `seconds` (1/60 s a frame).
  void RunTo(double seconds) {
    while (engine_->frameCount() < static_cast<int>(seconds * 60 + 0.5)) RunFrames(1);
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
};

}  // namespace fw::testing
