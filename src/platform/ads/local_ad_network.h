// The local ad network the game runs on: house adverts with configurable load
// latency, fill, failures and running time (ad-network.json, docs/ad-network.md).
//
// It runs on the main thread on its own clock of real time, capped per frame as
// the engine's is, so it stands still while the app is paused and counts while
// the game is frozen. It ticks at the frame's step 8 just before the callback
// queue and queues its notices there, in order. Each unit type draws fills and
// display failures from its own random stream: one draw per load and one per show.
// Every call and notice is a trace line of kind `ads`; the SDK key never is.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "platform/ads/ad_network_settings.h"
#include "platform/ads/ad_sdk.h"
#include "platform/ads/house_ad_view.h"
#include "platform/trace.h"

namespace fw {

class Engine;
using TraceFields = nlohmann::ordered_json;

class LocalAdNetwork final : public AdSdk, public std::enable_shared_from_this<LocalAdNetwork> {
 public:
  LocalAdNetwork(Engine& engine, AdNetworkSettings settings);

  bool IsInitialized() const override { return initialized_; }
  void SetSdkKey(std::string_view key) override;
  void InitializeSdk() override;

  void LoadInterstitial(const std::string& id) override { Load(AdUnitType::Interstitial, id); }
  bool IsInterstitialReady(const std::string& id) override {
    return Ready(AdUnitType::Interstitial, id);
  }
  void ShowInterstitial(const std::string& id, const std::string& placement,
                        const std::string& customData) override {
    Show(AdUnitType::Interstitial, id, placement, customData);
  }
  void LoadRewardedAd(const std::string& id) override { Load(AdUnitType::Rewarded, id); }
  bool IsRewardedAdReady(const std::string& id) override { return Ready(AdUnitType::Rewarded, id); }
  void ShowRewardedAd(const std::string& id, const std::string& placement,
                      const std::string& customData) override {
    Show(AdUnitType::Rewarded, id, placement, customData);
  }
  void LoadAppOpenAd(const std::string& id) override { Load(AdUnitType::AppOpen, id); }
  bool IsAppOpenAdReady(const std::string& id) override { return Ready(AdUnitType::AppOpen, id); }
  void ShowAppOpenAd(const std::string& id, const std::string& placement,
                     const std::string& customData) override {
    Show(AdUnitType::AppOpen, id, placement, customData);
  }

  void CreateBanner(const std::string& id, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& id, Color color) override;
  void ShowBanner(const std::string& id) override;
  void HideBanner(const std::string& id) override;

  // The frame's step 8 (AdSdk's engine service calls it).
  void Tick();
  // The network's clock: seconds of real time it has run, as of this frame.
  double Now() const;

  // What a tester clicks on screen (house_ad_view.h); also `click AdCloseButton`.
  void CloseFullScreen();
  void ClickFullScreen();
  void ClickBanner();

 private:
  enum class State { Idle, Loading, Loaded, Showing };
  struct Unit {
    AdUnitType type = AdUnitType::Interstitial;
    std::string id;
    State state = State::Idle;
    bool fills = false;  // drawn when the load started
    double due = 0;      // Loading: when the load's notice comes
    double shownAt = 0;  // Showing: when it came on screen
    std::string placement;
    // Banner only.
    bool created = false;
    bool shown = false;
    bool hasAd = false;  // a banner advert is loaded and can be drawn
    double nextRefresh = 0;
    BannerPosition position = BannerPosition::BottomCenter;
    Color background = Color::black();
  };

  void Load(AdUnitType type, const std::string& id);
  bool Ready(AdUnitType type, const std::string& id);
  void Show(AdUnitType type, const std::string& id, const std::string& placement,
            const std::string& customData);
  bool Closable(const Unit& u, double elapsed) const;
  void Close(Unit& u);
  // A banner's call, traced; nullptr (and "declined") when no banner of `id` was created.
  Unit* BannerOf(const std::string& id, const char* call, TraceFields fields);
  void TickBanner(Unit& u, double now);
  void StartLoad(Unit& u);
  void FinishLoad(Unit& u);
  bool Draw(AdUnitType type, double rate);  // one draw of the type's stream: true below `rate`

  Unit& UnitOf(AdUnitType type, const std::string& id);
  FullScreenAdNotices& NoticesOf(AdUnitType type);
  AdInfo InfoOf(const Unit& u, double revenue = 0) const;
  AdErrorInfo LoadError(const Unit& u) const;
  const AdUnitSettings& SettingsOf(const Unit& u) const { return settings_.unit(u.type); }
  HouseAdView& View();

  // Trace lines of kind `ads`: unit and id, then `fields`.
  void TraceCall(const Unit& u, const char* call, TraceFields fields);
  // Notices, queued for this frame's callback-queue step, where each is traced and raised.
  void NotifyUnit(const Unit& u, const char* notice,
                  Event<const std::string&, const AdInfo&> FullScreenAdNotices::*event,
                  AdInfo info);
  void NotifyBanner(const Unit& u, const char* notice,
                    Event<const std::string&, const AdInfo&> BannerAdNotices::*event, AdInfo info);
  void Notify(TraceFields line, std::function<void(LocalAdNetwork&)> raise);

  Engine& engine_;
  AdNetworkSettings settings_;
  std::array<std::mt19937_64, 4> streams_;
  std::string sdkKey_;  // never logged, traced or stored
  bool initializeCalled_ = false;
  bool initialized_ = false;
  double clock_ = 0;     // network seconds as of the last tick
  double lastReal_ = 0;  // the engine's real time at the last tick
  std::map<std::pair<AdUnitType, std::string>, Unit> units_;  // ordered: ticks repeat
  Unit* showing_ = nullptr;                                   // the full-screen advert on screen
  std::unique_ptr<HouseAdView> view_;
};

}  // namespace fw
