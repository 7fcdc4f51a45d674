// The ads debug panel for testers: live ad timers, the current cool-downs and
// the ad manager present, and buttons for a test reward, the forced countdown,
// test analytics records and the frame-rate display. One panel for the run; it
// survives scene changes. Main thread; the ad manager sends the notices below.
#pragma once

#include <deque>
#include <string_view>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/routine.h"
#include "platform/shared.h"
#include "platform/ui/text.h"

class DebugManager : public fw::Component {
  FW_COMPONENT(DebugManager)
 public:
  // Scene fields: debugPanel, fps, button, AdsProvider, reward. Operations: the buttons' actions.
  static void Describe(fw::TypeBuilder<DebugManager>& t);

  static inline fw::Shared<fw::Handle<DebugManager>> instance{};

  fw::Handle<fw::GameObject> debugPanel;
  fw::Handle<fw::GameObject> fps;
  fw::Handle<fw::GameObject> button;  // opens the panel; switched on in development builds
  int afkCd = 0;
  int forceCd = 0;
  int interCd = 0;
  // Found at start under child 0, its child 2, by name.
  fw::Handle<fw::Text> afkTimeText;
  fw::Handle<fw::Text> forceTimeText;
  fw::Handle<fw::Text> interTimeText;
  fw::Handle<fw::Text> bannerTimeText;
  fw::Handle<fw::Text> bannerHistText;
  fw::Handle<fw::Text> afkCdText;
  fw::Handle<fw::Text> forceCdText;
  fw::Handle<fw::Text> interCdText;
  fw::Handle<fw::Text> AdsProvider;
  fw::Handle<fw::Text> reward;  // flashes yellow when a test reward pays out
  float interTime = 0;
  float afkTime = 0;
  float bannertime = 0;
  float forceTime = 0;
  std::deque<float> timeQueue;  // the last three banner intervals, oldest first
  bool trigger = false;         // a new banner interval waits to be written

  // A copy destroys its object; the first claims `instance` and survives scene loads.
  void Awake() override;
  // Development builds switch `button` on; the eight texts are looked up
  // (a missing one is a scene error).
  void Start() override;
  // Advances the interstitial and banner clocks (scaled time) and shows them.
  void Update() override;

  // Notices from the ad manager.
  void setInterTime();  // logs "InterTime"
  void UpdateAFKTimeInterval(float timeafk);
  void UpdateForceTimeInterval(float time);
  void setBannerTime();
  void resetForceTime();

  // Button actions.
  void onClickDebugPanel();  // shows (after refreshing its texts) or hides the panel
  void OnClickFps();
  void ShowReward();  // a Test rewarded ad whose payout flashes `reward`
  void Test();        // starts the forced interstitial countdown
  void AddGold();     // four test analytics records; no coins change
  void SkipLevel() {}

 private:
  void updateBannerTime();
  void updateTimeInfo();
  void adProvider();
  fw::Routine DelaySetColorBack();
};
