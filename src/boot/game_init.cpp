// The boot component: analytics start, frame rate, the held background load of
// the next scene and the go-ahead after the app-open protection time.
#include "boot/game_init.h"

#include "ads/base_ads_manager.h"
#include "ads/zubra_ads_base.h"
#include "platform/analytics/analytics.h"
#include "platform/app_info.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {
constexpr int kFrameRate = 60;
constexpr float kActivationProgress = 0.9f;  // where a held load stops
}  // namespace

void GameInit::Describe(fw::TypeBuilder<GameInit>& t) {
  t.Field("nextScene", &GameInit::nextScene)
      // Run-time state, declared so that testers can watch it.
      .Field("ForceEnterGameCd", &GameInit::ForceEnterGameCd)
      .Field("isNext", &GameInit::isNext)
      .Operation("LoadNext", &GameInit::LoadNext)
      .Operation("DestroyAd", &GameInit::DestroyAd);
}

void GameInit::Awake() {
  fw::AnalyticsSdk::Current().Initialize();
  fw::Time::SetTargetFrameRate(kFrameRate);
}

void GameInit::Start() {
  if (nextScene.empty()) throw fw::SceneError("GameInit.nextScene is not set");
  ForceEnterGameCd = ZubraAdsBase::Setting().appOpenAdsProtectionCd;
  Invoke(&GameInit::DestroyAd, ForceEnterGameCd);
  StartCoroutine(LoadSceneAsync());
  fw::Log::SetEnabled(fw::Application::isDevelopmentBuild());
}

void GameInit::LoadNext() {
  isNext = true;
  if (ZubraAdsBase::Setting().needAppOpenAdsProtection)
    (*BaseAdsManager::INSTANCE)->NotShowOpenAd();
}

fw::Routine GameInit::LoadSceneAsync() {
  fw::AsyncLoad& load = gameObject().engine().LoadSceneAsync(nextScene);
  load.allowSceneActivation = false;
  while (!load.isDone()) {
    if (load.progress() >= kActivationProgress && isNext) load.allowSceneActivation = true;
    co_await fw::NextFrame{};
  }
}
