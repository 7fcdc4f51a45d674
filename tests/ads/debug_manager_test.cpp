// The ads debug panel from its shipped template: the eight texts, "f1" clocks,
// the banner history, the cool-downs and provider, and the buttons.
#include "ads/debug_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ads/ads_lab.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace fw::testing {
namespace {

using ::testing::ElementsAre;

// Drives the debug panel through its own buttons and texts, with scripted ad and analytics SDKs
// standing behind the manager. Tests cause something by a click, an SDK notice or a direct call on
// the panel, run frames where the texts are refreshed by the frame update, and then compare the
// text shown. Frame counts stand for seconds at sixty frames each.
class DebugPanelTest : public AdsLab {
 protected:
  // The search below the panel goes through its transform because that also reaches hidden
  // children. Engine Find returns null for the closed panel, yet several tests read its clocks
  // without opening it.
  std::string Shown(const char* name) {
    Transform* t =
        engine_->Find("DebugPanel")->transform().Find(std::string("Panel/Layout/") + name);
    return t->gameObject().GetComponent<Text>()->text;
  }
  void Click(const char* control) {
    GameObject* o = engine_->Find(control);
    ASSERT_NE(o, nullptr) << control;
    o->GetComponent<Button>()->Click();
  }
};

TEST_F(DebugPanelTest, OpeningShowsTheCoolDownsAndTheProvider) {
  StartInitialised();
  EXPECT_EQ(engine_->Find("DebugPanel/Panel"), nullptr);  // hidden until opened
  // Delivered before the panel opens, so the text must come from the current value. The 45.5 is
  // shown as 45, its fraction cut.
  analytics_->Deliver({{"INTER_ADS", "45.5"}});
  Click("DebugButton");
  ASSERT_NE(engine_->Find("DebugPanel/Panel"), nullptr);
  EXPECT_EQ(Shown("AfkCd"), "20");
  EXPECT_EQ(Shown("ForceCd"), "60");
  EXPECT_EQ(Shown("InterCd"), "45");
  EXPECT_EQ(engine_->Find("DebugPanel/Panel/Provider")->GetComponent<Text>()->text, "MAX");
  Click("DebugButton");
  EXPECT_EQ(engine_->Find("DebugPanel/Panel"), nullptr);
}

TEST_F(DebugPanelTest, OpenButtonIsOnInDevelopmentBuildsOnly) {
  for (bool development : {true, false}) {
    SCOPED_TRACE(development);
    EngineConfig c = Config();
    // The flag is part of the engine's configuration, so it must be set before the engine is
    // created. That is why this test does the start-up steps itself.
    c.developmentBuild = development;
    NewEngine(c);
    AdSdk::Install(std::make_shared<ScriptedAds>());
    AnalyticsSdk::Install(std::make_shared<ScriptedAnalytics>());
    engine_->LoadSceneNow("Ads");
    RunFrames(1);
    EXPECT_EQ(engine_->Find("DebugButton") != nullptr, development);
  }
}

TEST_F(DebugPanelTest, ClocksCountScaledTimeInF1AndTheHistoryKeepsThreeIntervals) {
  StartInitialised();
  DebugManager& p = Panel();
  RunFrames(90);
  // Ninety frames make 1.5 s. The sixty frames at scale 0 add nothing, and the one after them adds
  // only 1/60 s, which one decimal does not show.
  EXPECT_EQ(Shown("InterTime"), "1.5");
  Time::SetTimeScale(0);
  RunFrames(60);
  Time::SetTimeScale(1);
  RunFrames(1);
  EXPECT_EQ(Shown("InterTime"), "1.5");  // frozen time does not count
  p.setInterTime();
  EXPECT_THAT(NewLogs(), ::testing::Contains("InterTime"));
  RunFrames(1);
  EXPECT_EQ(Shown("InterTime"), "0.0");

  p.UpdateAFKTimeInterval(12.34f);
  // These clocks are rounded, not cut: 59.96 reads 60.0. Their text changes at once, with no frame
  // needed.
  p.UpdateForceTimeInterval(59.96f);
  EXPECT_EQ(Shown("AfkTime"), "12.3");
  EXPECT_EQ(Shown("ForceTime"), "60.0");
  p.resetForceTime();
  EXPECT_EQ(Shown("ForceTime"), "0.0");

  EXPECT_EQ(Shown("BannerHist"), "");
  // The gaps of 48, 6 and 90 frames give 0.8, 0.1 and 1.5 s. The first two intervals are pushed
  // out as newer ones arrive, leaving three with the oldest in front.
  for (int gap : {30, 12, 48, 6, 90}) {
    RunFrames(gap);
    p.setBannerTime();
  }
  RunFrames(1);
  EXPECT_EQ(Shown("BannerHist"), "0.8__0.1__1.5__");
  EXPECT_EQ(Shown("BannerTime"), "0.0");
  EXPECT_EQ(p.timeQueue.size(), 3u);
}

TEST_F(DebugPanelTest, BannerRevenueIsTimedByThePanel) {
  StartInitialised();
  RunFrames(120);
  ads_->banner.revenuePaid.Invoke("B", ScriptedAds::Info(AdUnitType::Banner, "B"));
  RunFrames(1);
  EXPECT_EQ(Shown("BannerHist"), "2.0__");
}

TEST_F(DebugPanelTest, RewardTestFlashesTheLabelYellowAfterThePayoutThenWhite) {
  StartInitialised();
  // The test button only leads to a show call when the SDK reports this unit as ready.
  ads_->ready[{AdUnitType::Rewarded, "R"}] = true;
  Click("DebugButton");
  RunFrames(1);
  Click("RewardTestButton");
  EXPECT_EQ(Count("rewarded.show R"), 1);
  Text& label = *engine_->Find("DebugPanel/Panel/Buttons/RewardLabel")->GetComponent<Text>();
  AdInfo info = ScriptedAds::Info(AdUnitType::Rewarded, "R");
  ads_->rewarded.displayed.Invoke("R", info);
  RunFrames(60);
  ads_->rewarded.rewardReceived.Invoke("R", AdReward{"coins", 1}, info);
  ads_->rewarded.hidden.Invoke("R", info);
  // Still white right after the hidden notice: the payout waits for the next frame.
  EXPECT_EQ(label.color, Color::white());
  RunFrames(1);
  // The yellow is 235/255 green and 4/255 blue, written as floats for an exact comparison.
  EXPECT_EQ(label.color, (Color{1, 0.92156863f, 0.015686275f, 1}));
  // The flash lasts about two seconds: after 120 frames in all the label is not yet white, and two
  // frames later it is.
  RunFrames(119);
  EXPECT_NE(label.color, Color::white());
  RunFrames(2);
  EXPECT_EQ(label.color, Color::white());
}

TEST_F(DebugPanelTest, ButtonsStartTheCountdownSendTestRecordsAndToggleTheFrameCounter) {
  MAXAdsManager& m = StartInitialised();
  Click("DebugButton");
  Click("ForceAdsButton");
  EXPECT_TRUE(m.crunning);
  // Dropping the start-up records leaves only those sent by the click below.
  analytics_->calls.clear();
  Click("AddGoldButton");
  EXPECT_THAT(DesignEventIds(),
              ElementsAre("YourEvent", "YourEvent=1", "Detail1:Detail2", "Level8:Number=3"));
  EXPECT_EQ(engine_->Find("DebugPanel/FPS"), nullptr);
  Click("FpsButton");
  EXPECT_NE(engine_->Find("DebugPanel/FPS"), nullptr);
  Click("FpsButton");
  EXPECT_EQ(engine_->Find("DebugPanel/FPS"), nullptr);
  Click("SkipLevelButton");  // does nothing
}

TEST_F(DebugPanelTest, OnePanelSurvivesSceneChanges) {
  StartInitialised();
  DebugManager* first = &Panel();
  engine_->LoadScene("Other");
  RunFrames(2);
  EXPECT_EQ(&Panel(), first);
  int panels = 0;
  // Find would stop at one match, so the live components are counted by type to reveal a duplicate
  // under the same name.
  for (Component* c : engine_->liveComponents())
    panels += dynamic_cast<DebugManager*>(c) != nullptr;
  EXPECT_EQ(panels, 1);
}

}  // namespace
}  // namespace fw::testing
