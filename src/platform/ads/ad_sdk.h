// The ad-mediation SDK as game code sees it: one per engine, reached through
// AdSdk::Current(). Calls are made on the main thread; every notice is raised on
// the main thread, at the frame's callback-queue step (step 8), never inside the
// call that caused it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/event.h"
#include "platform/math.h"

namespace fw {

enum class AdUnitType { Interstitial, Rewarded, AppOpen, Banner };
// "interstitial", "rewarded", "appOpen", "banner": the names of the trace and of ad-network.json.
const char* AdUnitTypeName(AdUnitType type);

// What the SDK tells about one advert.
struct AdInfo {
  std::string adUnitId;
  AdUnitType type = AdUnitType::Interstitial;
  std::string networkName;  // the network that filled it
  std::string placement;    // as passed to the show call; empty for loads and banners
  double revenue = 0;       // US dollars of this impression (revenue notices)
};

struct AdErrorInfo {
  int code = 0;
  std::string codeName;  // e.g. "NO_FILL"
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

// The SDK's configuration record, passed with the initialised notice.
struct AdSdkConfiguration {
  std::string countryCode;
};

enum class BannerPosition { TopCenter, BottomCenter };

// Notices of one full-screen unit type (interstitial, app-open), each with the ad unit id.
struct FullScreenAdNotices {
  Event<const std::string&, const AdInfo&> loaded;
  Event<const std::string&, const AdErrorInfo&> loadFailed;
  Event<const std::string&, const AdInfo&> displayed;
  Event<const std::string&, const AdErrorInfo&, const AdInfo&> displayFailed;
  Event<const std::string&, const AdInfo&> clicked;
  Event<const std::string&, const AdInfo&> revenuePaid;  // the impression
  Event<const std::string&, const AdInfo&> hidden;
};

struct RewardedAdNotices : FullScreenAdNotices {
  // Before `hidden`, in the same step, and only for an advert that ran to its end.
  Event<const std::string&, const AdReward&, const AdInfo&> rewardReceived;
};

struct BannerAdNotices {
  Event<const std::string&, const AdInfo&> loaded;  // also each refresh
  Event<const std::string&, const AdErrorInfo&> loadFailed;
  Event<const std::string&, const AdInfo&> clicked;
  Event<const std::string&, const AdInfo&> revenuePaid;  // each impression while shown
  Event<const std::string&, const AdInfo&> expanded;
  Event<const std::string&, const AdInfo&> collapsed;
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;

  // ---- Start-up ----
  virtual bool IsInitialized() const = 0;
  // The account key; kept by the SDK and never logged, traced or stored.
  virtual void SetSdkKey(std::string_view key) = 0;
  // Starts the SDK; `initialized` is raised once it is ready. Calling it again does nothing.
  virtual void InitializeSdk() = 0;
  Event<const AdSdkConfiguration&> initialized;

  // ---- Full-screen units ----
  // Load: one advert per ad unit id; a load while one is loading or loaded changes nothing.
  // Show: a show with nothing loaded, or while another full-screen advert is up, is
  // declined: no notice follows.
  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
  virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {},
                                const std::string& customData = {}) = 0;
  FullScreenAdNotices interstitial;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                              const std::string& customData = {}) = 0;
  RewardedAdNotices rewarded;

  virtual void LoadAppOpenAd(const std::string& adUnitId) = 0;
  virtual bool IsAppOpenAdReady(const std::string& adUnitId) = 0;
  virtual void ShowAppOpenAd(const std::string& adUnitId, const std::string& placement = {},
                             const std::string& customData = {}) = 0;
  FullScreenAdNotices appOpen;

  // ---- Banner ----
  // Create starts loading the banner (hidden until ShowBanner) and refreshes it while shown.
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  BannerAdNotices banner;

  // The current engine's SDK: the local ad network unless another was installed.
  // SceneError when no engine exists.
  static AdSdk& Current();
  // Replaces the current engine's SDK (tests install a scripted one).
  static void Install(std::shared_ptr<AdSdk> sdk);
};

}  // namespace fw
