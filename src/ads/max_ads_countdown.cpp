// The forced interstitial countdown: an interstitial every FORCE_ADS seconds of
// scaled game time, with the overlay counting the last five seconds.
#include <cmath>

#include "ads/debug_manager.h"
#include "ads/max_ads_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text_format.h"
#include "platform/time.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace {

template <class T>
T* ComponentAt(fw::Transform* t) {
  return t ? t->gameObject().GetComponent<T>() : nullptr;
}

fw::Transform* ChildAt(fw::Transform* t, int index) {
  return t && index < t->childCount() ? t->GetChild(index) : nullptr;
}

}  // namespace

void MAXAdsManager::GetCountDown() {
  // The panel is child 0; its child 0 carries the fill, its child 1's child 1 the seconds.
  fw::GameObject* overlay = fw::Find("CountDown");
  fw::Transform* panel = overlay ? ChildAt(&overlay->transform(), 0) : nullptr;
  countDownFill_ = ComponentAt<fw::Image>(ChildAt(panel, 0));
  countDownSeconds_ = ComponentAt<fw::Text>(ChildAt(ChildAt(panel, 1), 1));
  if (!countDownFill_ || !countDownSeconds_) {
    fw::Log::Warning("CountDown not found: countdown without overlay");
    return;
  }
  countDown = &panel->gameObject();
}

void MAXAdsManager::ShowForceInterstitial() {
  if (crunning) return;
  resetforce = true;
  forceInter = StartCoroutine(ForceCountdown());
}

void MAXAdsManager::StopForceInterstitial() {
  crunning = false;
  resetforce = false;
  StopCoroutine(forceInter);
  ShowCountdownPanel(false);
}

fw::Routine MAXAdsManager::ForceCountdown() {
  fw::Log::Info("Force Start");
  fw::Log::Info(fw::FormatFloat(FORCE_ADS));
  crunning = true;
  float t = 0;
  bool panelShown = false;
  // One pass a frame; FORCE_ADS is read on every pass, as remote values may change it.
  while (t < FORCE_ADS) {
    t += fw::Time::deltaTime();
    if (DebugManager* panel = DebugManager::instance->get()) panel->UpdateForceTimeInterval(t);
    if (!panelShown && t > FORCE_ADS - 5) {
      ShowCountdownPanel(true);
      panelShown = true;
    }
    if (t > FORCE_ADS - 5) ShowCountdownSeconds(FORCE_ADS - t);
    if (t > FORCE_ADS - 0.1f) {
      ShowCountdownPanel(false);
      crunning = false;
      ShowInterstitial();
      _loopInterstitialTimer = 0;
      ShowForceInterstitial();  // the next period starts from 0 in a fresh routine
      co_return;
    }
    co_await fw::NextFrame{};
  }
  // FORCE_ADS fell below the elapsed time: nothing shown, crunning stays set.
}

void MAXAdsManager::ShowCountdownPanel(bool shown) {
  if (countDown) countDown->SetActive(shown);
}

void MAXAdsManager::ShowCountdownSeconds(float remaining) {
  if (!countDown || !countDownFill_ || !countDownSeconds_) return;
  countDownFill_->fillAmount = 1 - remaining / 5;
  std::string shown = fw::FormatFloat(std::ceil(remaining));
  if (countDownSeconds_->text != shown) countDownSeconds_->text = shown;
}
