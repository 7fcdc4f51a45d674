// The ad manager's clocks: the load back-off, the forced countdown and its
// overlay, the interval timer, the banner after each scene load, and the
// app-open window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ads/ads_lab.h"
#include "platform/input.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace fw::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using RewardType = BaseAdsManager::RewardType;
// Runs the ad manager at 60 frames a second and measures in game time when each clock acts, to
// within a frame or two. Tests fire load and failure notices through the scripted ads, step
// frames, and read the recorded ad calls, the log and the texts on screen. Since recorded calls
// and log lines pile up, a test clears or drains them before the stretch it measures. StopTime()
// and ResetTime() bracket the stretches in which scaled time must stand still.
constexpr double kFrame = 1.0 / 60;

class AdsTimersTest : public AdsLab {
 protected:
  // Walks down from the manager's object on each call, so it finds the panel while hidden too and
  // follows a new engine. It needs a scene with the CountDown child, which the Bare scene below
  // lacks.
  GameObject& CountdownPanel() {
    return engine_->Find("MAXAdsManager")->transform().Find("CountDown/Panel")->gameObject();
  }
  std::string CountdownSeconds() {
    return CountdownPanel()
        .transform()
        .Find("Face/Seconds")
        ->gameObject()
        .GetComponent<Text>()
        ->text;
  }
  float CountdownFill() {
    return CountdownPanel()
        .transform()
        .Find("Fill")
        ->gameObject()
        .GetComponent<Image>()
        ->fillAmount;
  }
  // Takes the name of an object under the debug panel's layout: "AfkTime" reads
  // Panel/Layout/AfkTime.
  std::string Shown(const char* panelText) {
    return engine_->Find("DebugPanel")
        ->transform()
        .Find(std::string("Panel/Layout/") + panelText)
        ->gameObject()
        .GetComponent<Text>()
        ->text;
  }
  // Counts over the whole run, including lines that NewLogs() has already handed out; the banner
  // test relies on this to reach 3.
  int LogCount(const std::string& line) {
    std::vector<std::string> logs = Logs();
    return static_cast<int>(std::count(logs.begin(), logs.end(), line));
  }
};

TEST_F(AdsTimersTest, FailedLoadsWaitLongerEachTimeAndAnyLoadResetsTheSharedCounter) {
  MAXAdsManager& m = StartInitialised();
  // Returns the game seconds from a failure to the load call that retries it. RunUntilCall gives
  // the engine time of the call, hence the subtraction; its limit of 70 s leaves room for the
  // longest wait, 64 s.
  auto failInterstitial = [&] {
    ads_->interstitial.loadFailed.Invoke("I", ScriptedAds::Error());
    double failedAt = engine_->time();
    return RunUntilCall("interstitial.load I", 70 * 60) - failedAt;
  };
  std::vector<double> waits;
  // Rounding removes the fraction of a frame by which a retry overshoots. The wait doubles with
  // each failure, from 2 s up to 64 s at the sixth, and stays there.
  for (int k = 0; k < 8; ++k) waits.push_back(std::round(failInterstitial()));
  EXPECT_THAT(waits, ElementsAre(2, 4, 8, 16, 32, 64, 64, 64));
  // Only the wait is capped: the seventh and eighth failures still raise the counter.
  EXPECT_EQ(m.retryAttempt, 8);

  // A rewarded load resets the counter that interstitial retries share.
  ads_->rewarded.loaded.Invoke("R", ScriptedAds::Info(AdUnitType::Rewarded, "R"));
  // With the counter back at 0 this is failure 1, so 2 s. The rewarded failure that follows is
  // number 2 (4 s), and the interstitial one after it number 3 (8 s).
  double wait = failInterstitial();
  EXPECT_NEAR(wait, 2.0, kFrame);
  // A rewarded failure raises it: 4 s for the rewarded retry, 8 s for the next interstitial one.
  ads_->rewarded.loadFailed.Invoke("R", ScriptedAds::Error());
  double failedAt = engine_->time();
  EXPECT_EQ(std::round(RunUntilCall("rewarded.load R", 10 * 60) - failedAt), 4);
  EXPECT_EQ(std::round(failInterstitial()), 8);

  // The wait counts scaled time: a retry due while an ad freezes the game waits for it.
  ads_->interstitial.loaded.Invoke("I", ScriptedAds::Info(AdUnitType::Interstitial, "I"));
  // The load just before sets the counter to 0, which makes this retry due in 2 s. Five frozen
  // seconds would be more than enough if they counted, and 3 s of play are enough once time runs
  // again.
  ads_->interstitial.loadFailed.Invoke("I", ScriptedAds::Error());
  m.StopTime();
  ads_->calls.clear();
  RunFrames(5 * 60);
  EXPECT_EQ(Count("interstitial.load I"), 0);
  m.ResetTime();
  EXPECT_GT(RunUntilCall("interstitial.load I", 3 * 60), 0);
}

TEST_F(AdsTimersTest, ForcedCountdownCountsTheLastFiveSecondsAndRequestsAt59Point9) {
  MAXAdsManager& m = StartInitialised();
  NewLogs();
  double begin = engine_->time() - kFrame;  // the first pass runs inside the call
  m.ShowForceInterstitial();
  EXPECT_TRUE(m.crunning);
  EXPECT_THAT(NewLogs(), ElementsAre("Force Start", "60"));
  RoutineId first = m.forceInter;

  double shownAt = -1, requestedAt = -1;
  std::vector<std::string> seconds;
  std::vector<float> fills;
  // The frozen frames run inside a single pass of this loop and leave engine_->time() where it
  // was, so neither the bound of 62 s nor the measured times need an allowance for them.
  for (int f = 0; f < 62 * 60 && requestedAt < 0; ++f) {
    if (f == 20 * 60) {  // an advert freezes the game for five seconds
      m.StopTime();
      RunFrames(5 * 60);
      m.ResetTime();
    }
    // Clearing before each frame ties a show call to the frame that made it, which gives
    // requestedAt its precision.
    ads_->calls.clear();
    RunFrames(1);
    double t = engine_->time() - begin;
    bool shown = CountdownPanel().activeSelf();
    if (shown && shownAt < 0) shownAt = t;
    // A text is recorded when it differs from the last one, so the list is the sequence of numbers
    // seen, however many frames each stayed up.
    if (shown && (seconds.empty() || seconds.back() != CountdownSeconds()))
      seconds.push_back(CountdownSeconds());
    if (shown) fills.push_back(CountdownFill());
    if (Count("interstitial.show I") > 0) requestedAt = t;
  }
  EXPECT_NEAR(shownAt, 55, kFrame);
  EXPECT_GT(shownAt, 55);
  EXPECT_THAT(seconds, ElementsAre("5", "4", "3", "2", "1"));
  ASSERT_FALSE(fills.empty());
  // The fill is the elapsed share of the last five seconds: one frame past 55 s gives about 0.017
  // / 5 = 0.003, and 59.88 s gives about 0.977.
  EXPECT_LT(fills.front(), 0.01f);
  EXPECT_GT(fills.back(), 0.97f);
  EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
  EXPECT_NEAR(requestedAt, 59.9, 2 * kFrame);
  EXPECT_GT(requestedAt, 59.9);
  // The panel is hidden and a fresh countdown runs from 0.
  EXPECT_FALSE(CountdownPanel().activeSelf());
  EXPECT_TRUE(m.crunning);
  EXPECT_NE(m.forceInter, first);
  EXPECT_EQ(m._loopInterstitialTimer, 0);
  // The new countdown has made its first pass in the same frame as the request, so it stands at
  // one frame and not at 0.
  EXPECT_NEAR(Panel().forceTime, kFrame, 1e-4);
}

TEST_F(AdsTimersTest, ForcedCountdownStartsOnceAndStopsAtOnce) {
  MAXAdsManager& m = StartInitialised();
  m.ShowForceInterstitial();
  RoutineId running = m.forceInter;
  // 56 s is past the 55 s mark, so the second start and the stop both meet a visible panel.
  RunFrames(56 * 60);
  m.ShowForceInterstitial();  // while one runs: nothing
  EXPECT_EQ(m.forceInter, running);
  EXPECT_EQ(LogCount("Force Start"), 1);
  ASSERT_TRUE(CountdownPanel().activeSelf());

  m.StopForceInterstitial();
  EXPECT_FALSE(CountdownPanel().activeSelf());
  EXPECT_FALSE(m.crunning);
  EXPECT_FALSE(m.resetforce);
  ads_->calls.clear();
  // Runs to 66 s, well past the 59.9 s at which the stopped countdown would have asked for an ad.
  RunFrames(10 * 60);
  EXPECT_EQ(Count("interstitial.show I"), 0);
  EXPECT_FALSE(CountdownPanel().activeSelf());
}

TEST_F(AdsTimersTest, ShortPeriodShowsTheOverlayFromTheFirstPass) {
  WriteSetting(R"({"type": "AdsInfoSetting", "interstitialId": "I", "forceAdsCd": 4})");
  MAXAdsManager& m = StartInitialised();
  m.ShowForceInterstitial();
  EXPECT_TRUE(CountdownPanel().activeSelf());
  // After one frame of a 4 s period 3.983 s remain, so the fill starts at 1 - 3.983 / 5 = 0.203
  // and the seconds, rounded up, read 4.
  EXPECT_GT(CountdownFill(), 0.2f);
  EXPECT_EQ(CountdownSeconds(), "4");
}

TEST_F(AdsTimersTest, WithoutTheOverlayTheCountdownRunsAndSaysSoOnce) {
  WriteScene("Bare", R"({"name": "MAXAdsManager", "components": [{"type": "MAXAdsManager"}]})");
  MAXAdsManager& m = StartInitialised("Bare");
  m.ShowForceInterstitial();
  double requestedAt = RunUntilCall("interstitial.show I", 61 * 60);
  EXPECT_GT(requestedAt, 59.8);
  // Stopping hides the overlay as well, so this is one more step at which its absence must not be
  // logged again.
  m.StopForceInterstitial();
  EXPECT_EQ(LogCount("CountDown not found: countdown without overlay"), 1);
}

TEST_F(AdsTimersTest, IntervalGatesNormalInterstitialsAndRestartsOnARemoteChange) {
  MAXAdsManager& m = StartInitialised();
  m.ShowInterstitialDirectly();
  EXPECT_EQ(Count("interstitial.show I"), 1);
  ads_->calls.clear();
  m.ShowNormalInterstitial();  // the timer was just reset
  EXPECT_EQ(Count("interstitial.show I"), 0);
  m.StopTime();
  RunFrames(40 * 60);  // frozen time does not count
  m.ResetTime();
  m.ShowNormalInterstitial();
  EXPECT_EQ(Count("interstitial.show I"), 0);
  // 31 s of play open the gate, so the 40 frozen seconds would have opened it too, had they
  // counted.
  RunFrames(31 * 60);
  m.ShowNormalInterstitial();
  EXPECT_EQ(Count("interstitial.show I"), 1);
  EXPECT_EQ(m._loopInterstitialTimer, 0);

  // Puts about 20 s on the timer, so that reading a single frame after the delivery proves a
  // restart.
  RunFrames(20 * 60);
  analytics_->Deliver({{"INTER_ADS", "45.5"}});
  RunFrames(1);
  EXPECT_EQ(m.LoopInterstitialCD, 45.5f);
  EXPECT_NEAR(m._loopInterstitialTimer, kFrame, 1e-4);
}

TEST_F(AdsTimersTest, BannerShowsFiveSecondsAfterEachSceneLoadWhileWanted) {
  MAXAdsManager& m = StartInitialised();
  NewLogs();
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    engine_->LoadScene("Other");
    RunFrames(1);
    // Read one frame after the load was asked for, so the measured delay may fall up to a frame
    // short of five seconds; the lower bound allows for that.
    double loadedAt = engine_->time();
    double shownAt = RunUntilCall("banner.show B", 10 * 60);
    EXPECT_NEAR(shownAt - loadedAt, 5, 2 * kFrame);
    EXPECT_GE(shownAt - loadedAt, 5 - kFrame);
    EXPECT_THAT(NewLogs(), ElementsAre("Show Banner Success!"));
  }
  EXPECT_EQ(Panel().timeQueue.size(), 2u);

  ads_->calls.clear();
  m.HideBanner();
  EXPECT_EQ(Count("banner.hide B"), 1);
  engine_->LoadScene("Other");
  RunFrames(6 * 60);
  EXPECT_EQ(Count("banner.show B"), 0);
  EXPECT_EQ(LogCount("Show Banner Success!"), 3);  // still logged and timed
  EXPECT_EQ(Panel().timeQueue.size(), 3u);
  m.ShowBanner();
  EXPECT_EQ(Count("banner.show B"), 1);
  // Despite its name the flag is true once a banner has been asked for.
  EXPECT_TRUE(m.noBanner);
}

// App-open rules: shown when it loads within the start-up window; once the
// window has closed, only on a return to the app; never after a failed first
// load without protection.
struct AppOpenRow {
  const char* name;
  double loadAt;  // seconds after start the first ad loads (or fails)
  bool loadFails;
  bool readyEarly;         // ready before its loaded notice (at the return, say)
  double closeAt;          // boot's NotShowOpenAd; < 0: not called
  double returnAt;         // the player leaves and comes back
  std::vector<int> shown;  // app-open shows before, at and after the return
};

TEST_F(AdsTimersTest, AppOpenAdFollowsTheStartUpWindowAndTheReturnRule) {
  const AppOpenRow rows[] = {
      {"loads within the window", 3, false, false, 5, 10, {1, 0, 0}},
      {"loads after the window", 7, false, false, 5, 10, {0, 1, 0}},
      {"return before the window closed", 8, false, true, -1, 4, {0, 0, 1}},
      {"first load fails, no protection", 3, true, false, -1, 10, {0, 0, 0}},
  };
  for (const AppOpenRow& row : rows) {
    SCOPED_TRACE(row.name);
    MAXAdsManager& m = StartInitialised();
    // A reference into the scripted table: each later assignment changes what the manager finds
    // when it asks whether the ad is ready.
    auto& ready = ads_->ready[{AdUnitType::AppOpen, "O"}];
    ready = row.readyEarly;
    const double start = engine_->time();
    std::vector<int> shown(3, 0);
    int phase = 0;
    bool loaded = false, closed = false;
    // Credits the shows since the last call to one slot, then clears the record so that none is
    // counted twice. The slots are 0 before the return, 1 for the return itself and 2 after it.
    auto tally = [&](int slot) {
      int n = Count("appOpen.show O");
      shown[static_cast<size_t>(slot)] += n;
      if (n > 0) ready = false;  // a shown ad is used up
      ads_->calls.clear();
    };
    for (int f = 0; f < 12 * 60; ++f) {
      double t = engine_->time() - start;
      if (!loaded && t >= row.loadAt) {
        loaded = true;
        if (row.loadFails) {
          ads_->appOpen.loadFailed.Invoke("O", ScriptedAds::Error());
        } else {
          ready = true;
          ads_->appOpen.loaded.Invoke("O", ScriptedAds::Info(AdUnitType::AppOpen, "O"));
        }
      }
      if (!closed && row.closeAt >= 0 && t >= row.closeAt) {
        closed = true;
        m.NotShowOpenAd();
      }
      // Must come before the return is played, or a show caused by this frame's load would be
      // credited to the return. In the second row the window closes at 5 s, the load at 7 s shows
      // nothing, and the return at 10 s shows the ad: {0, 1, 0}.
      tally(phase);
      if (phase == 0 && t >= row.returnAt) {
        engine_->Pause();
        engine_->Resume();
        tally(1);
        phase = 2;
      }
      RunFrames(1);
    }
    EXPECT_EQ(shown, row.shown);
  }
}

TEST_F(AdsTimersTest, AnAppOpenAdReloadedAfterAReturnWaitsForTheNextReturn) {
  MAXAdsManager& m = StartInitialised();
  m.NotShowOpenAd();
  ads_->ready[{AdUnitType::AppOpen, "O"}] = true;
  engine_->Pause();
  engine_->Resume();
  EXPECT_EQ(Count("appOpen.show O"), 1);
  EXPECT_THAT(NewLogs(), ::testing::Contains("App Open Show1111"));
  ads_->appOpen.hidden.Invoke("O", ScriptedAds::Info(AdUnitType::AppOpen, "O"));
  ads_->calls.clear();
  // The ad is still marked ready here, so the absence of a show comes from the closed window and
  // not from the lack of an ad.
  ads_->appOpen.loaded.Invoke("O", ScriptedAds::Info(AdUnitType::AppOpen, "O"));
  EXPECT_EQ(Count("appOpen.show O"), 0);
  EXPECT_FALSE(m.canOpenAd);
}

TEST_F(AdsTimersTest, IdleTimerCountsUntouchedTimeAndStartsOverPastTheLimit) {
  MAXAdsManager& m = StartInitialised();
  // The test calls ProcessTouchInterstitial() itself after each frame, so one step adds one frame
  // of idle time: 600 steps make 10 s.
  auto step = [&] {
    RunFrames(1);
    m.ProcessTouchInterstitial();
  };
  step();
  EXPECT_EQ(m._touchInterstitialTimer, 0);  // not armed
  m.StartTouchInterstitial();
  for (int f = 0; f < 600; ++f) step();
  EXPECT_NEAR(m._touchInterstitialTimer, 10, 1e-3);
  EXPECT_EQ(Shown("AfkTime"), "10.0");
  for (InputEvent::Kind kind : {InputEvent::Kind::PointerDown, InputEvent::Kind::PointerUp}) {
    InputEvent e;
    e.kind = kind;
    e.position = {10, 10};
    engine_->input().Queue(e);
    step();
    EXPECT_EQ(m._touchInterstitialTimer, 0);  // held, then released this frame
  }
  NewLogs();
  ads_->calls.clear();
  bool startedOver = false;
  // The first step lifts the timer to one frame, so a value of 0 inside the loop can only mean
  // that it passed its limit and started over. No input is queued in the meantime.
  for (int f = 0; f < 21 * 60 && !startedOver; ++f) {
    step();
    startedOver = m._touchInterstitialTimer == 0;
  }
  ASSERT_TRUE(startedOver);
  EXPECT_EQ(m._loopInterstitialTimer, 0);
  EXPECT_THAT(NewLogs(), ElementsAre("InterTime"));
  EXPECT_TRUE(ads_->calls.empty());  // no interstitial is asked for
}

}  // namespace
}  // namespace fw::testing
