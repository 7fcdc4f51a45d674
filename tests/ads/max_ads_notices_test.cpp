// The ad manager's answers to the mediation SDK's notices: log lines, analytics
// ad events, the freeze and its end, and reloads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ads_lab.h"
#include "platform/ads/sdk_key.h"
#include "platform/audio/audio_source.h"

namespace fw::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using RewardType = BaseAdsManager::RewardType;
using Json = nlohmann::json;

// Plays the mediation SDK's notices into MAXAdsManager through a scripted SDK and checks what the
// manager does in return. Most tests start the manager, fire the SDK's initialised notice, clear
// what was recorded so far, fire one more notice, and compare new log lines, analytics events, SDK
// calls, time scale and audio pause. The recorders only grow, so clearing them just before the
// notice is what ties a result to it.
class AdsNoticesTest : public AdsLab {};

TEST_F(AdsNoticesTest, StartUpSetsUpEveryAdTypeInOrder) {
  Start();
  // Loading only passes the key and asks for initialisation, in that order. No ad is requested
  // until the SDK says it is ready.
  EXPECT_THAT(ads_->calls, ElementsAre("setSdkKey", "initialize"));
  EXPECT_EQ(ads_->sdkKey, std::string(BuildAdSdkKey()));
  RunFrames(1);
  NewLogs();
  ads_->calls.clear();
  ads_->FireInitialized();
  // The banner is created, coloured and then hidden, so it stays out of sight until something asks
  // for it.
  EXPECT_THAT(ads_->calls,
              ElementsAre("appOpen.load O", "interstitial.load I", "rewarded.load R",
                          "banner.create B bottom", "banner.color B 0 0 0 1", "banner.hide B"));
  EXPECT_THAT(NewLogs(), ElementsAre("applovin SDK Init Success!", "InitializeBannerAds Success!"));
  EXPECT_TRUE(Manager()._startLoopInterstitialAds);
  // A second notice sets nothing up again.
  ads_->calls.clear();
  ads_->FireInitialized();
  EXPECT_TRUE(ads_->calls.empty());
}

TEST_F(AdsNoticesTest, SceneIdsWinAndTheSettingDecidesRewardedAndBannerPlace) {
  // Each field has a visible effect below: "Mine" from the scene replaces "I", noRewardAd removes
  // the rewarded load, and topBanner turns bottom into top. The other identifiers still come from
  // the setting.
  WriteSetting(R"({"type": "AdsInfoSetting", "interstitialId": "I", "rewardId": "R",
                   "bannerId": "B", "appOpenId": "O", "noRewardAd": true, "topBanner": true})");
  WriteScene("Own", R"({"template": "prefabs/managers/ads_manager.json",
                        "set": {":MAXAdsManager.interstitialAdsAppId": "Mine"}})");
  Start("Own");
  RunFrames(1);
  ads_->FireInitialized();
  EXPECT_THAT(ads_->calls,
              ElementsAre("setSdkKey", "initialize", "appOpen.load O", "interstitial.load Mine",
                          "banner.create B top", "banner.color B 0 0 0 1", "banner.hide B"));
}

TEST_F(AdsNoticesTest, AKeyFromSceneDataReachesTheSdkAndShowsNowhere) {
  WriteScene("Keyed", R"({"template": "prefabs/managers/ads_manager.json",
                          "set": {":MAXAdsManager.SDK_KEY_STR": "scene_key_override"}})");
  Start("Keyed");
  // The watch asks the engine to trace the key field itself, the most direct way for it to get
  // into the output.
  engine_->AddWatch("MAXAdsManager:MAXAdsManager.SDK_KEY_STR");
  RunFrames(2);
  EXPECT_EQ(ads_->sdkKey, "scene_key_override");
  std::vector<Json> watches = Trace({"watch"});
  ASSERT_FALSE(watches.empty());
  EXPECT_EQ(watches[0]["value"], "<secret>");
  // The whole line is searched as text, so the key would be found in any field, not just in the
  // watched value.
  for (const Json& line : Trace({"log", "watch", "ads", "error"}))
    EXPECT_EQ(line.dump().find("scene_key_override"), std::string::npos) << line.dump();
}

TEST_F(AdsNoticesTest, AnSdkAlreadyInitialisedSetsUpNothing) {
  NewEngine();
  ads_ = std::make_shared<ScriptedAds>();
  // Set before the SDK is installed and the scene loads, because the manager looks at it on
  // start-up. It then sends neither key nor initialise call, and the interstitial loop stays off.
  ads_->initializedFlag = true;
  AdSdk::Install(ads_);
  AnalyticsSdk::Install(std::make_shared<ScriptedAnalytics>());
  engine_->LoadSceneNow("Ads");
  RunFrames(2);
  EXPECT_TRUE(ads_->calls.empty());
  EXPECT_FALSE(Manager()._startLoopInterstitialAds);
}

struct NoticeRow {
  const char* name;
  std::function<void(ScriptedAds&)> fire;
  std::vector<std::string> logs;
  std::vector<std::string> events;  // action:type:sdk:placement
  float timeScale;                  // after the notice (frozen rows start at 0)
  std::vector<std::string> calls;   // SDK calls made at once
  // Set for the hidden notices, so that a time scale of 1 afterwards proves the ad's end lifted
  // the freeze. Without it, the scale would have been 1 all along.
  bool frozenBefore = false;
};

// A display failure or a close reloads that ad type at once, while a load failure makes no
// immediate call. A displayed full-screen ad freezes time and audio, whereas banner notices leave
// both alone. App-open load failures are reported under the Interstitial type and told apart by
// the OpenApp placement, and a failed rewarded load reports nothing.
TEST_F(AdsNoticesTest, EachNoticeLogsReportsFreezesAndReloadsAsItShould) {
  using T = AdUnitType;
  // The rows' lambdas hold these by reference, so they must live until the loop has fired the last
  // row.
  const AdInfo i = ScriptedAds::Info(T::Interstitial, "I");
  const AdInfo r = ScriptedAds::Info(T::Rewarded, "R");
  const AdInfo b = ScriptedAds::Info(T::Banner, "B");
  const AdInfo o = ScriptedAds::Info(T::AppOpen, "O");
  const AdErrorInfo noFill = ScriptedAds::Error(204, "NO_FILL");
  const AdErrorInfo failed = ScriptedAds::Error(-23, "DISPLAY_FAILED");
  const NoticeRow rows[] = {
      {"interstitial loaded",
       [&](ScriptedAds& s) { s.interstitial.loaded.Invoke("I", i); },
       {"开始加载插页广告"},
       {},
       1,
       {}},
      {"interstitial load failed",
       [&](ScriptedAds& s) { s.interstitial.loadFailed.Invoke("I", noFill); },
       {"加载插页广告失败NO_FILL"},
       {"FailedShow:Interstitial:applovin:Interstitial"},
       1,
       {}},
      {"interstitial displayed",
       [&](ScriptedAds& s) { s.interstitial.displayed.Invoke("I", i); },
       {},
       {"Show:Interstitial:applovin:Interstitial"},
       0,
       {}},
      {"interstitial clicked",
       [&](ScriptedAds& s) { s.interstitial.clicked.Invoke("I", i); },
       {},
       {"Clicked:Interstitial:applovin:Interstitial"},
       1,
       {}},
      {"interstitial display failed",
       [&](ScriptedAds& s) { s.interstitial.displayFailed.Invoke("I", failed, i); },
       {"播放插页广告失败DISPLAY_FAILED"},
       {"FailedShow:Interstitial:applovin:Interstitial"},
       1,
       {"interstitial.load I"}},
      {"interstitial hidden",
       [&](ScriptedAds& s) { s.interstitial.hidden.Invoke("I", i); },
       {"关闭插页广告"},
       {},
       1,
       {"interstitial.load I"},
       true},
      {"rewarded loaded", [&](ScriptedAds& s) { s.rewarded.loaded.Invoke("R", r); }, {}, {}, 1, {}},
      {"rewarded load failed",
       [&](ScriptedAds& s) { s.rewarded.loadFailed.Invoke("R", noFill); },
       {},
       {},
       1,
       {}},
      {"rewarded displayed",
       [&](ScriptedAds& s) { s.rewarded.displayed.Invoke("R", r); },
       {},
       {"Show:RewardedVideo:applovin:Get_Money"},
       0,
       {}},
      {"rewarded display failed",
       [&](ScriptedAds& s) { s.rewarded.displayFailed.Invoke("R", failed, r); },
       {},
       {"FailedShow:RewardedVideo:applovin:Get_Money"},
       1,
       {"rewarded.load R"}},
      {"rewarded clicked",
       [&](ScriptedAds& s) { s.rewarded.clicked.Invoke("R", r); },
       {},
       {"Clicked:RewardedVideo:applovin:Get_Money"},
       1,
       {}},
      {"rewarded revenue",
       [&](ScriptedAds& s) { s.rewarded.revenuePaid.Invoke("R", r); },
       {},
       {},
       1,
       {}},
      {"rewarded hidden",
       [&](ScriptedAds& s) { s.rewarded.hidden.Invoke("R", r); },
       {},
       {},
       1,
       {"rewarded.load R"},
       true},
      {"banner loaded",
       [&](ScriptedAds& s) { s.banner.loaded.Invoke("B", b); },
       {},
       {"Show:Banner:applovin:Banner"},
       1,
       {}},
      {"banner load failed",
       [&](ScriptedAds& s) { s.banner.loadFailed.Invoke("B", noFill); },
       {"Load Banner Failed! B"},
       {"FailedShow:Banner:applovin:Banner"},
       1,
       {}},
      {"banner clicked",
       [&](ScriptedAds& s) { s.banner.clicked.Invoke("B", b); },
       {},
       {"Clicked:Banner:applovin:Banner"},
       1,
       {}},
      {"banner expanded", [&](ScriptedAds& s) { s.banner.expanded.Invoke("B", b); }, {}, {}, 1, {}},
      {"app-open load failed",
       [&](ScriptedAds& s) { s.appOpen.loadFailed.Invoke("O", noFill); },
       {},
       {"FailedShow:Interstitial:applovin:OpenApp"},
       1,
       {}},
      {"app-open displayed",
       [&](ScriptedAds& s) { s.appOpen.displayed.Invoke("O", o); },
       {},
       {},
       0,
       {}},
      {"app-open hidden",
       [&](ScriptedAds& s) { s.appOpen.hidden.Invoke("O", o); },
       {},
       {},
       1,
       {"appOpen.load O"},
       true},
  };
  for (const NoticeRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a newly started manager, so a freeze or reload from one row cannot colour the
    // next.
    MAXAdsManager& m = StartInitialised();
    // The rewarded events take their placement from this static value, which is why their rows
    // expect Get_Money.
    BaseAdsManager::rewardType = RewardType::GetMoney;
    if (row.frozenBefore) m.StopTime();
    // Read and dropped after the optional StopTime, so neither start-up nor the prepared freeze
    // counts towards the row.
    NewLogs();
    analytics_->calls.clear();
    ads_->calls.clear();
    row.fire(*ads_);
    EXPECT_THAT(NewLogs(), ElementsAreArray(row.logs));
    EXPECT_THAT(AdEventIds(), ElementsAreArray(row.events));
    EXPECT_EQ(Time::timeScale(), row.timeScale);
    // Audio must be paused exactly when time stands still, so one expected number covers both.
    EXPECT_EQ(AudioListener::pause(), row.timeScale == 0);
    EXPECT_THAT(ads_->calls, ElementsAreArray(row.calls));
  }
}

TEST_F(AdsNoticesTest, CloseRestoresTheTimeScaleOfTheStartAndRaisesTheCloseEvent) {
  MAXAdsManager& m = StartInitialised();
  int closes = 0;
  struct Counter {
    int* n;
    void Count() { ++*n; }
  } counter{&closes};
  m.onCloseInterstitial.Add(&counter, &Counter::Count);
  // The scale was 1 when the manager started, so closing the ad gives 1 and the 0.5 in force just
  // before it is lost.
  Time::SetTimeScale(0.5f);  // a crash's slow motion, say, before the ad
  ads_->interstitial.displayed.Invoke("I", ScriptedAds::Info(AdUnitType::Interstitial, "I"));
  ads_->interstitial.hidden.Invoke("I", ScriptedAds::Info(AdUnitType::Interstitial, "I"));
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(closes, 1);
  std::vector<std::string> actions;
  for (const auto& j : Trace({"sound"})) actions.push_back(j["action"]);
  // The exact list shows one pause and one resume for the whole ad, with no repeats.
  EXPECT_THAT(actions, ElementsAre("pause-all", "resume-all"));
}

}  // namespace
}  // namespace fw::testing
