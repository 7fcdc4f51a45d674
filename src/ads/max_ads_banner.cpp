// The banner: created hidden at SDK start-up, shown 5 s of scaled game time
// after every scene load while it is wanted; its events.
#include "ads/ad_events.h"
#include "ads/debug_manager.h"
#include "ads/max_ads_manager.h"
#include "common/delay_processor.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace {

// Runs the banner from creation to revenue. InitializeBannerAds creates it hidden and hooks the
// SDK's events and the engine's scene loads; a scene load then starts a delay that ends in
// ShowBannerAfterSceneLoad. Whether that shows anything depends on noBanner, which is true while
// the banner is wanted; ShowBanner and HideBanner switch the flag along with the banner itself.
constexpr std::string_view kPlacement = "Banner";
constexpr float kBannerDelay = 5;  // seconds of scaled game time after a scene load

}  // namespace

void MAXAdsManager::InitializeBannerAds() {
  fw::AdSdk& sdk = fw::AdSdk::Current();
  auto& unit = sdk.banner;
  sdk.CreateBanner(bannerAppid, AdsInfoSetting.topBanner ? fw::BannerPosition::TopCenter
                                                         : fw::BannerPosition::BottomCenter);
  sdk.SetBannerBackgroundColor(bannerAppid, fw::Color::black());
  unit.loaded.Add(this, &MAXAdsManager::OnBannerLoaded);
  unit.loadFailed.Add(this, &MAXAdsManager::OnBannerLoadFailed);
  unit.clicked.Add(this, &MAXAdsManager::OnBannerClicked);
  unit.revenuePaid.Add(this, &MAXAdsManager::OnBannerRevenuePaid);
  unit.expanded.Add(this, &MAXAdsManager::OnBannerExpanded);
  unit.collapsed.Add(this, &MAXAdsManager::OnBannerCollapsed);
  sdk.HideBanner(bannerAppid);
  // Scene loads count from here on, so the banner stays hidden until one has run its delay or
  // ShowBanner is called.
  gameObject().engine().sceneLoaded.Add(this, &MAXAdsManager::OnSceneLoaded);
  fw::Log::Info("InitializeBannerAds Success!");
}

void MAXAdsManager::OnSceneLoaded(const std::string&) {
  // The holder dies with the scene; the manager outlives it.
  fw::Handle<MAXAdsManager> self(this);
  Assets::Scripts::Common::DelayProcessor::DelayProcess(kBannerDelay, [self] {
    if (self) self->ShowBannerAfterSceneLoad();
  });
}

void MAXAdsManager::ShowBannerAfterSceneLoad() {
  // The flag is read when the delay ends, not when it starts: HideBanner called 3 s after a scene
  // load still keeps the banner away at 5 s.
  if (noBanner) fw::AdSdk::Current().ShowBanner(bannerAppid);
  if (DebugManager* panel = DebugManager::instance->get()) panel->setBannerTime();
  fw::Log::Info("Show Banner Success!");
}

void MAXAdsManager::ShowBanner() {
  noBanner = true;
  fw::AdSdk::Current().ShowBanner(bannerAppid);
}

void MAXAdsManager::HideBanner() {
  noBanner = false;
  fw::AdSdk::Current().HideBanner(bannerAppid);
}

void MAXAdsManager::OnBannerLoaded(const std::string&, const fw::AdInfo&) {
  SendAdEvent(fw::AdAction::Show, fw::AdType::Banner, GaSdkName(), kPlacement);
}

void MAXAdsManager::OnBannerLoadFailed(const std::string& id, const fw::AdErrorInfo&) {
  SendAdEvent(fw::AdAction::FailedShow, fw::AdType::Banner, GaSdkName(), kPlacement);
  fw::Log::Info(std::string("Load Banner Failed! ") + id);
}

void MAXAdsManager::OnBannerClicked(const std::string&, const fw::AdInfo&) {
  SendAdEvent(fw::AdAction::Clicked, fw::AdType::Banner, GaSdkName(), kPlacement);
}

void MAXAdsManager::OnBannerRevenuePaid(const std::string&, const fw::AdInfo&) {
  // Closes one banner interval on the panel; OnImpression hears the same event and makes the
  // analytics record.
  if (DebugManager* panel = DebugManager::instance->get()) panel->setBannerTime();
}
