// A mediation SDK that a test drives by hand: it records the calls the game
// makes, answers readiness from `ready`, and lets the test raise any notice at
// any moment, at once (the public events, or the Fire helpers) or at the next
// frame's callback-queue step as the real SDK would (Later).
#pragma once

#include <fmt/format.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_sdk.h"
#include "platform/engine.h"

namespace fw::testing {

class ScriptedAds : public AdSdk {
 public:
  bool IsInitialized() const override { return initializedFlag; }
  void SetSdkKey(std::string_view key) override {
    sdkKey = std::string(key);
    calls.push_back("setSdkKey");
  }
  void InitializeSdk() override { calls.push_back("initialize"); }

  void LoadInterstitial(const std::string& id) override {
    calls.push_back("interstitial.load " + id);
  }
  bool IsInterstitialReady(const std::string& id) override {
    return Ready(AdUnitType::Interstitial, id);
  }
  void ShowInterstitial(const std::string& id, const std::string& placement,
                        const std::string& customData) override {
    Show(AdUnitType::Interstitial, id, placement, customData);
  }
  void LoadRewardedAd(const std::string& id) override { calls.push_back("rewarded.load " + id); }
  bool IsRewardedAdReady(const std::string& id) override { return Ready(AdUnitType::Rewarded, id); }
  void ShowRewardedAd(const std::string& id, const std::string& placement,
                      const std::string& customData) override {
    Show(AdUnitType::Rewarded, id, placement, customData);
  }
  void LoadAppOpenAd(const std::string& id) override { calls.push_back("appOpen.load " + id); }
  bool IsAppOpenAdReady(const std::string& id) override { return Ready(AdUnitType::AppOpen, id); }
  void ShowAppOpenAd(const std::string& id, const std::string& placement,
                     const std::string& customData) override {
    Show(AdUnitType::AppOpen, id, placement, customData);
  }

  void CreateBanner(const std::string& id, BannerPosition position) override {
    calls.push_back(fmt::format("banner.create {} {}", id,
                                position == BannerPosition::TopCenter ? "top" : "bottom"));
  }
  void SetBannerBackgroundColor(const std::string& id, Color c) override {
    calls.push_back(fmt::format("banner.color {} {} {} {} {}", id, c.r, c.g, c.b, c.a));
  }
  void ShowBanner(const std::string& id) override { calls.push_back("banner.show " + id); }
  void HideBanner(const std::string& id) override { calls.push_back("banner.hide " + id); }

  // ---- Firing notices ----
  void FireInitialized() {
    initializedFlag = true;
    initialized.Invoke(AdSdkConfiguration{});
  }
  // Runs `fire` at the current engine's next callback-queue step, where real notices arrive.
  void Later(std::function<void()> fire) { Engine::Current().Post(std::move(fire)); }
  static AdInfo Info(AdUnitType type, const std::string& id, double revenue = 0) {
    return AdInfo{id, type, "Scripted", "", revenue};
  }
  static AdErrorInfo Error(int code = 204, const std::string& name = "NO_FILL") {
    return AdErrorInfo{code, name, name};
  }

  // ---- What the test reads or sets ----
  bool initializedFlag = false;
  std::string sdkKey;
  // "initialize", "setSdkKey", "<unit>.load ID", "<unit>.show ID[ placement=P][ data=D]",
  // "banner.create ID top|bottom", "banner.color ID R G B A", "banner.show ID", "banner.hide ID".
  std::vector<std::string> calls;
  // Readiness by unit and ad unit id; queries are counted, not recorded in `calls`.
  std::map<std::pair<AdUnitType, std::string>, bool> ready;
  int readyQueries = 0;

 private:
  bool Ready(AdUnitType type, const std::string& id) {
    ++readyQueries;
    auto it = ready.find({type, id});
    return it != ready.end() && it->second;
  }
  void Show(AdUnitType type, const std::string& id, const std::string& placement,
            const std::string& customData) {
    std::string call = fmt::format("{}.show {}", AdUnitTypeName(type), id);
    if (!placement.empty()) call += " placement=" + placement;
    if (!customData.empty()) call += " data=" + customData;
    calls.push_back(std::move(call));
  }
};

}  // namespace fw::testing
