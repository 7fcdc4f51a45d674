// The analytics lifecycle component.
#include "analytics/zubra_analytics_manager.h"

#include "analytics/zubra_ga.h"
#include "platform/analytics/analytics.h"
#include "platform/engine.h"
#include "platform/time.h"

namespace Zubra {

// Opens an analytics session on creation and on resume, and closes it on pause and at quit. Awake
// initialises the SDK, which has to come before the reports that Start sends through the same SDK;
// a resume starts a session without initialising again.
void ZubraAnalyticsManager::Describe(fw::TypeBuilder<ZubraAnalyticsManager>& t) {
  t.Operation("OnGameInit", &ZubraAnalyticsManager::OnGameInit);
}

void ZubraAnalyticsManager::Awake() {
  fw::AnalyticsSdk& sdk = fw::AnalyticsSdk::Current();
  sdk.Initialize();
  sdk.StartSession();
  fw::DontDestroyOnLoad(gameObject());
}

void ZubraAnalyticsManager::Start() { OnGameInit(); }

void ZubraAnalyticsManager::OnGameInit() {
  ZubraGA::WebCondition();
  ZubraGA::TimeStamp();
}

void ZubraAnalyticsManager::OnApplicationPause(bool paused) {
  if (paused)
    EndWithPlaytime();
  else
    fw::AnalyticsSdk::Current().StartSession();
}

void ZubraAnalyticsManager::OnApplicationQuit() { EndWithPlaytime(); }

void ZubraAnalyticsManager::EndWithPlaytime() {
  fw::AnalyticsSdk& sdk = fw::AnalyticsSdk::Current();
  // Sent before EndSession so that it falls inside the session being closed. The value counts from
  // launch, not from the last resume: pauses at 60 s and 100 s send 60 and 100.
  sdk.AddDesignEvent("Playtime", static_cast<float>(ZubraGA::WholeSeconds(fw::Time::time())));
  sdk.EndSession();
}

}  // namespace Zubra
