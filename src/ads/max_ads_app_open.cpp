// The app-open ad: shown when the first one loads while the start-up window is
// open, and on every return to the app after that window has closed.
#include "ads/ad_events.h"
#include "ads/max_ads_manager.h"
#include "platform/log.h"

namespace {

constexpr std::string_view kPlacement = "OpenApp";

}  // namespace

void MAXAdsManager::InitialOpenAppAds() {
  fw::AdSdk& sdk = fw::AdSdk::Current();
  sdk.appOpen.loaded.Add(this, &MAXAdsManager::OnAppOpenLoaded);
  sdk.appOpen.loadFailed.Add(this, &MAXAdsManager::OnAppOpenLoadFailed);
  sdk.appOpen.hidden.Add(this, &MAXAdsManager::OnAppOpenHidden);
  sdk.appOpen.displayed.Add(this, &MAXAdsManager::OnAppOpenDisplayed);
  sdk.LoadAppOpenAd(openScreenAppId);
}

void MAXAdsManager::ShowAdIfReady() {
  fw::Log::Info("App Open Show");
  fw::AdSdk& sdk = fw::AdSdk::Current();
  if (canOpenAd && sdk.IsAppOpenAdReady(openScreenAppId)) {
    sdk.ShowAppOpenAd(openScreenAppId);
    SendAdEvent(fw::AdAction::Show, fw::AdType::Interstitial, GaSdkName(), kPlacement);
  }
  NotShowOpenAd();
}

void MAXAdsManager::NotShowOpenAd() {
  canOpenAd = false;
  appopened = true;
}

void MAXAdsManager::OnAppOpenLoaded(const std::string&, const fw::AdInfo&) { ShowAdIfReady(); }

void MAXAdsManager::OnAppOpenLoadFailed(const std::string&, const fw::AdErrorInfo&) {
  // No retry: the next load comes only after an app-open ad has been hidden.
  SendAdEvent(fw::AdAction::FailedShow, fw::AdType::Interstitial, GaSdkName(), kPlacement);
}

void MAXAdsManager::OnAppOpenDisplayed(const std::string&, const fw::AdInfo&) { StopTime(); }

void MAXAdsManager::OnAppOpenHidden(const std::string&, const fw::AdInfo&) {
  ResetTime();
  fw::AdSdk::Current().LoadAppOpenAd(openScreenAppId);
}
