// Interstitials: loading with back-off, showing on request, the freeze while
// one is up, and the interval and idle timers.
#include "ads/ad_events.h"
#include "ads/debug_manager.h"
#include "ads/max_ads_manager.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {

// Keeps one interstitial in a cycle: a load, a show request, the SDK's displayed and hidden
// notices, then the next load. A failed load re-enters the cycle after a growing delay, a failed
// display at once. Beside it run two timers: the interval timer gates ShowNormalInterstitial but
// shows no ad by itself, and the idle timer is zeroed by touches and restarts the interval timer
// when it runs out.
constexpr std::string_view kPlacement = "Interstitial";

DebugManager* Panel() { return DebugManager::instance->get(); }

}  // namespace

void MAXAdsManager::InitializeInterstitialAds() {
  auto& unit = fw::AdSdk::Current().interstitial;
  unit.loaded.Add(this, &MAXAdsManager::OnInterstitialLoaded);
  unit.loadFailed.Add(this, &MAXAdsManager::OnInterstitialLoadFailed);
  unit.displayed.Add(this, &MAXAdsManager::OnInterstitialDisplayed);
  unit.clicked.Add(this, &MAXAdsManager::OnInterstitialClicked);
  unit.hidden.Add(this, &MAXAdsManager::OnInterstitialHidden);
  unit.displayFailed.Add(this, &MAXAdsManager::OnInterstitialDisplayFailed);
  // Last, so that the handlers are in place before the first load can report.
  LoadInterstitial();
}

void MAXAdsManager::LoadInterstitial() {
  fw::AdSdk::Current().LoadInterstitial(interstitialAdsAppId);
}

void MAXAdsManager::ShowInterstitial() {
  // No readiness test: with nothing loaded the SDK declines.
  fw::AdSdk::Current().ShowInterstitial(interstitialAdsAppId);
}

void MAXAdsManager::ShowNormalInterstitial() {
  // With an interval of 30, a timer at exactly 30 is refused and 30.1 passes. The timer restarts
  // before the request, so one the SDK declines also costs a full interval.
  if (!(_loopInterstitialTimer > LoopInterstitialCD)) return;
  _loopInterstitialTimer = 0;
  ShowInterstitial();
  if (DebugManager* panel = Panel()) panel->setInterTime();
}

void MAXAdsManager::ShowInterstitialDirectly() {
  _loopInterstitialTimer = 0;
  ShowInterstitial();
  if (DebugManager* panel = Panel()) panel->setInterTime();
}

void MAXAdsManager::StartLoopInterstitial() {
  _startLoopInterstitialAds = true;
  _loopInterstitialTimer = 0;
}

void MAXAdsManager::ResetLoopInterstitial() { _loopInterstitialTimer = 0; }

void MAXAdsManager::ProcessLoopInterstitial() {
  if (!_startLoopInterstitialAds) return;
  if (LoopInterstitialCD != INTER_ADS) {
    // A remote change of the interval restarts the wait.
    LoopInterstitialCD = INTER_ADS;
    // With 40 s waited, a change from 60 to 30 does not open the gate at once; the full 30 s start
    // now.
    _loopInterstitialTimer = 0;
  }
  _loopInterstitialTimer += fw::Time::deltaTime();
}

void MAXAdsManager::StartTouchInterstitial() {
  _startTouchInterstitialAds = true;
  _touchInterstitialTimer = 0;
}

void MAXAdsManager::ResetTouchInterstitial() { _touchInterstitialTimer = 0; }

void MAXAdsManager::ProcessTouchInterstitial() {
  if (!_startTouchInterstitialAds) return;
  _touchInterstitialTimer += fw::Time::deltaTime();
  // Sent before the touch test, so on the frame of a touch the panel still gets the time reached.
  if (DebugManager* panel = Panel()) panel->UpdateAFKTimeInterval(_touchInterstitialTimer);
  if (fw::Input::GetMouseButton(0) || fw::Input::GetMouseButtonDown(0) ||
      fw::Input::GetMouseButtonUp(0))
    _touchInterstitialTimer = 0;
  if (_touchInterstitialTimer > AFK_ADS) {
    // The bookkeeping of an interstitial request, without asking for one.
    _touchInterstitialTimer = 0;
    _loopInterstitialTimer = 0;
    if (DebugManager* panel = Panel()) panel->setInterTime();
  }
}

void MAXAdsManager::OnInterstitialLoaded(const std::string&, const fw::AdInfo&) {
  fw::Log::Info("开始加载插页广告");
  retryAttempt = 0;
}

void MAXAdsManager::OnInterstitialLoadFailed(const std::string&, const fw::AdErrorInfo& error) {
  fw::Log::Info(std::string("加载插页广告失败") + error.message);
  ++retryAttempt;
  SendAdEvent(fw::AdAction::FailedShow, fw::AdType::Interstitial, GaSdkName(), kPlacement);
  // With the counter at 1 the wait is 2 s, at 3 it is 8 s, and from 6 on 64 s.
  Invoke(&MAXAdsManager::LoadInterstitial, RetryDelay(retryAttempt));
}

void MAXAdsManager::OnInterstitialDisplayed(const std::string&, const fw::AdInfo&) {
  StopTime();
  SendAdEvent(fw::AdAction::Show, fw::AdType::Interstitial, GaSdkName(), kPlacement);
}

void MAXAdsManager::OnInterstitialClicked(const std::string&, const fw::AdInfo&) {
  SendAdEvent(fw::AdAction::Clicked, fw::AdType::Interstitial, GaSdkName(), kPlacement);
}

void MAXAdsManager::OnInterstitialDisplayFailed(const std::string&, const fw::AdErrorInfo& error,
                                                const fw::AdInfo&) {
  fw::Log::Info(std::string("播放插页广告失败") + error.codeName);
  SendAdEvent(fw::AdAction::FailedShow, fw::AdType::Interstitial, GaSdkName(), kPlacement);
  // No back-off here: retryAttempt counts failed loads, not failed displays.
  LoadInterstitial();
}

void MAXAdsManager::OnInterstitialHidden(const std::string&, const fw::AdInfo&) {
  fw::Log::Info("关闭插页广告");
  ResetTime();
  LoadInterstitial();
  // Last, so listeners run after ResetTime and with the next load already requested; a failed
  // display does not reach them.
  onCloseInterstitial.Invoke();
}
