// An engine on a test scene holding the shipped ad-manager and debug-panel
// templates, with a scripted mediation SDK and a scripted analytics SDK
// installed, the log on, and helpers to read the log and the SDK calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ads/base_ads_manager.h"
#include "ads/debug_manager.h"
#include "ads/max_ads_manager.h"
#include "platform/ads/ad_sdk.h"
#include "platform/analytics/analytics.h"
#include "platform/log.h"
#include "platform/text_format.h"
#include "platform/time.h"
#include "test_support/engine_lab.h"
#include "test_support/scripted_ads.h"
#include "test_support/scripted_analytics.h"
#include "test_support/trace_reader.h"

void RegisterGameComponents(fw::ComponentRegistry& r);

namespace fw::testing {

class AdsLab : public EngineLab {
 protected:
  static constexpr const char* kManagers =
      R"({"template": "prefabs/managers/ads_manager.json"},
         {"template": "prefabs/managers/debug_panel.json"})";

  void SetUp() override {
    EngineLab::SetUp();
    RegisterGameComponents(ComponentRegistry::Global());
    logWasOn_ = Log::enabled();
    Log::SetEnabled(true);
    for (const char* t : {"prefabs/managers/ads_manager.json", "prefabs/managers/debug_panel.json"})
      WriteAsset(t, ReadShipped(t));
    WriteSetting(R"({"type": "AdsInfoSetting", "bannerId": "B", "interstitialId": "I",
                     "rewardId": "R", "appOpenId": "O"})");
    WriteScene("Ads", kManagers);
    WriteScene("Other", kManagers);
  }
  void TearDown() override {
    engine_.reset();
    Log::SetEnabled(logWasOn_);
  }

  static std::string ReadShipped(const std::string& path) {
    std::ifstream in(std::filesystem::path(FW_SOURCE_ASSETS) / path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteSetting(const std::string& json) {
    WriteAsset("resources/Zubra/AdsSetting.json", json);
  }

  // A new engine with the scripted SDKs, on `scene`; the SDK not yet initialised.
  MAXAdsManager& Start(const std::string& scene = "Ads") {
    NewEngine();
    logsSeen_ = 0;
    ads_ = std::make_shared<ScriptedAds>();
    analytics_ = std::make_shared<ScriptedAnalytics>();
    AdSdk::Install(ads_);
    AnalyticsSdk::Install(analytics_);
    engine_->LoadSceneNow(scene);
    return Manager();
  }
  // Started, the SDK reporting initialised, one frame run (Starts done).
  MAXAdsManager& StartInitialised(const std::string& scene = "Ads") {
    MAXAdsManager& m = Start(scene);
    RunFrames(1);
    ads_->FireInitialized();
    ads_->calls.clear();
    return m;
  }
  MAXAdsManager& Manager() {
    return *dynamic_cast<MAXAdsManager*>(BaseAdsManager::INSTANCE->get());
  }
  DebugManager& Panel() { return **DebugManager::instance; }

  std::vector<std::string> Logs() {
    engine_->trace().Flush();
    return TracedLogMessages(dir_.path() / "trace.jsonl");
  }
  // Log lines written since the last call.
  std::vector<std::string> NewLogs() {
    std::vector<std::string> all = Logs();
    std::vector<std::string> fresh(all.begin() + static_cast<long>(logsSeen_), all.end());
    logsSeen_ = all.size();
    return fresh;
  }
  // Event ids of the analytics ad events since the calls were last cleared.
  std::vector<std::string> AdEventIds() const {
    std::vector<std::string> out;
    for (const auto& c : analytics_->CallsNamed("Ad")) out.push_back(c.eventId);
    return out;
  }
  // Design events as "id" or "id=value".
  std::vector<std::string> DesignEventIds() const {
    std::vector<std::string> out;
    for (const auto& c : analytics_->CallsNamed("Design"))
      out.push_back(c.value ? c.eventId + "=" + FormatFloat(static_cast<float>(*c.value))
                            : c.eventId);
    return out;
  }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(ads_->calls.begin(), ads_->calls.end(), call));
  }
  // Runs frames until `call` shows up in the SDK's calls (at most `maxFrames`);
  // the game time at which it did, or -1.
  double RunUntilCall(const std::string& call, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      ads_->calls.clear();
      RunFrames(1);
      if (Count(call) > 0) return engine_->time();
    }
    return -1;
  }

  std::shared_ptr<ScriptedAds> ads_;
  std::shared_ptr<ScriptedAnalytics> analytics_;
  size_t logsSeen_ = 0;
  bool logWasOn_ = false;
};

}  // namespace fw::testing
