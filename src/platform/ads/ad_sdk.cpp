// The current engine's mediation SDK: an installed one (tests), else the local
// ad network when one runs (the window always; a headless run with a settings
// file), else an SDK that never starts.
#include "platform/ads/ad_sdk.h"

#include <filesystem>
#include <optional>

#include "platform/ads/local_ad_network.h"
#include "platform/engine.h"

namespace fw {

namespace {

// Headless runs without a configured network: the SDK never reports initialised,
// so nothing loads or shows, and nothing reaches the trace.
class NoAdNetwork final : public AdSdk {
 public:
  bool IsInitialized() const override { return false; }
  void SetSdkKey(std::string_view) override {}
  void InitializeSdk() override {}
  void LoadInterstitial(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) override { return false; }
  void ShowInterstitial(const std::string&, const std::string&, const std::string&) override {}
  void LoadRewardedAd(const std::string&) override {}
  bool IsRewardedAdReady(const std::string&) override { return false; }
  void ShowRewardedAd(const std::string&, const std::string&, const std::string&) override {}
  void LoadAppOpenAd(const std::string&) override {}
  bool IsAppOpenAdReady(const std::string&) override { return false; }
  void ShowAppOpenAd(const std::string&, const std::string&, const std::string&) override {}
  void CreateBanner(const std::string&, BannerPosition) override {}
  void SetBannerBackgroundColor(const std::string&, Color) override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner(const std::string&) override {}
};

// The settings file of a run, or nothing when a headless run has none.
std::optional<std::filesystem::path> NetworkFile(const EngineConfig& c) {
  if (!c.adNetwork.empty()) return c.adNetwork;
  std::filesystem::path inData = c.dataDir / "ad-network.json";
  std::error_code ec;
  if (!c.dataDir.empty() && std::filesystem::exists(inData, ec)) return inData;
  if (!c.headless) return std::filesystem::path();  // the window runs the defaults
  return std::nullopt;
}

// Holds the engine's SDK, and ticks the local network.
class AdSdkSlot final : public EngineService {
 public:
  explicit AdSdkSlot(Engine& engine) : engine_(engine) {}
  void Tick() override {
    if (local_) local_->Tick();
  }
  AdSdk& Get() {
    if (!sdk_) {
      if (auto file = NetworkFile(engine_.config())) {
        local_ = std::make_shared<LocalAdNetwork>(
            engine_, file->empty() ? AdNetworkSettings() : ReadAdNetworkSettings(*file));
        sdk_ = local_;
      } else {
        sdk_ = std::make_shared<NoAdNetwork>();
      }
    }
    return *sdk_;
  }
  void Set(std::shared_ptr<AdSdk> sdk) {
    local_ = std::dynamic_pointer_cast<LocalAdNetwork>(sdk);
    sdk_ = std::move(sdk);
  }

 private:
  Engine& engine_;
  std::shared_ptr<AdSdk> sdk_;
  std::shared_ptr<LocalAdNetwork> local_;
};

}  // namespace

const char* AdUnitTypeName(AdUnitType type) {
  switch (type) {
    case AdUnitType::Interstitial:
      return "interstitial";
    case AdUnitType::Rewarded:
      return "rewarded";
    case AdUnitType::AppOpen:
      return "appOpen";
    case AdUnitType::Banner:
      return "banner";
  }
  return "";
}

AdSdk& AdSdk::Current() { return Engine::Current().Service<AdSdkSlot>().Get(); }

void AdSdk::Install(std::shared_ptr<AdSdk> sdk) {
  Engine::Current().Service<AdSdkSlot>().Set(std::move(sdk));
}

}  // namespace fw
