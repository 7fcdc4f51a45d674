// The ad manager base on a headless engine: creation, remote tuning, the single
// instance, the rewarded request and the time-scale operations.
#include "ads/base_ads_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "test_support/engine_lab.h"
#include "test_support/scripted_analytics.h"
#include "test_support/trace_reader.h"

// Runs BaseAdsManager inside an engine whose assets are JSON files in a temporary directory, and
// checks the manager's static values, log lines and effect on engine time. Each test writes its
// setting or remote file first, then starts an engine and loads a scene, because the manager reads
// its configuration while the scene loads. Tests that use a scripted analytics SDK install it
// between those two steps, so that the manager meets it on load. The tunable values and INSTANCE
// are static, but a new engine resets them, which lets tests and loop rows start from the same
// defaults.
void RegisterAdsComponents(fw::ComponentRegistry& r);

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Json = nlohmann::json;
using RewardType = BaseAdsManager::RewardType;

constexpr const char* kManagerScene =
    R"({"objects": [{"name": "MAXAdsManager", "components": [{"type": "BaseAdsManager"}]}]})";

class BaseAdsManagerTest : public fw::testing::EngineLab {
 protected:
  // Logging is forced on because many tests read the manager's log lines back from the trace. The
  // earlier state is saved for TearDown, so this fixture does not change it for other tests.
  void SetUp() override {
    EngineLab::SetUp();
    RegisterAdsComponents(fw::ComponentRegistry::Global());
    logWasOn_ = fw::Log::enabled();
    fw::Log::SetEnabled(true);
    std::filesystem::create_directories(assets() / "scenes");
    std::filesystem::create_directories(assets() / "resources/Zubra");
    std::filesystem::create_directories(dir_.path() / "data");
    WriteScene("Ads", kManagerScene);
    // Menu holds the same manager as Ads, so going from one scene to the other brings in a second
    // copy. Empty holds none and shows whether the first manager outlives its scene.
    WriteScene("Menu", kManagerScene);
    WriteScene("Empty", R"({"objects": []})");
    // Only the type is given, so every other field takes its default. The tests rely on this for
    // the 30 and 60 they expect when they write no setting of their own.
    WriteSetting(R"({"type": "AdsInfoSetting"})");
  }
  void TearDown() override {
    // The engine goes first, so anything it does while shutting down still runs under the logging
    // state of the test.
    engine_.reset();
    fw::Log::SetEnabled(logWasOn_);
  }

  std::filesystem::path assets() const { return dir_.path() / "assets"; }
  void WriteScene(const std::string& name, const std::string& json) {
    // The temporary stream closes at the end of the statement, so the file is complete before an
    // engine can read it.
    std::ofstream(assets() / "scenes" / (name + ".json")) << json;
  }
  void WriteSetting(const std::string& json) {
    std::ofstream(assets() / "resources/Zubra/AdsSetting.json") << json;
  }
  void WriteRemote(const Json& values) {
    std::ofstream(dir_.path() / "data/remote-config.json") << values.dump();
  }
  fw::Engine& StartEngine() { return NewEngine(); }
  // Starts an engine on the scene that holds one manager, and returns the manager.
  BaseAdsManager& StartWithManager() {
    // LoadSceneNow makes the manager available at once, without running a frame. Tests can
    // therefore look at the state between loading and the first frame. The returned reference is
    // good only until the manager is destroyed or another engine replaces this one.
    StartEngine().LoadSceneNow("Ads");
    return *engine_->Find("MAXAdsManager")->GetComponent<BaseAdsManager>();
  }
  void RunFrames(int n) {
    // The counter grows before it is used, so the first frame is at 1/60 s, and later calls go on
    // from there. RunFrames(2) followed by RunFrames(1) gives 1/60, 2/60 and 3/60, never a step
    // back in time.
    for (int i = 0; i < n; ++i) engine_->RunFrame(++frame_ / 60.0);
  }
  std::vector<std::string> Logs() {
    // The trace is read from its file, so lines still in the buffer must be written out before the
    // read.
    engine_->trace().Flush();
    return fw::testing::TracedLogMessages(TracePath());
  }

  int frame_ = 0;
  bool logWasOn_ = false;
};

TEST_F(BaseAdsManagerTest, FreshAssetWithoutRemoteValues) {
  BaseAdsManager& m = StartWithManager();
  RunFrames(2);

  EXPECT_EQ(BaseAdsManager::INSTANCE->get(), &m);
  EXPECT_EQ(BaseAdsManager::INTER_ADS.get(), 30.0f);
  EXPECT_EQ(BaseAdsManager::START_ADS_LV.get(), 3);
  EXPECT_EQ(BaseAdsManager::AFK_ADS.get(), 20.0f);
  EXPECT_EQ(BaseAdsManager::FORCE_ADS.get(), 60.0f);
  EXPECT_EQ(m.ReturnADStartLvl(), 3);
  EXPECT_EQ(fw::Time::targetFrameRate(), 60);
  EXPECT_EQ(m.GaSdkName(), "admob");
  EXPECT_FALSE(m.RewardedAdsIsReady());
  // The first line joins INTER_ADS and START_ADS_LV, the second AFK_ADS and FORCE_ADS. The exact
  // match also shows that two frames without a remote file add no further pair.
  EXPECT_THAT(Logs(), ElementsAre("30_3", "20_60", "Base Ads Manager Init Success!"));

  // Every other operation is callable and changes nothing.
  for (auto op :
       {&BaseAdsManager::InitSDK, &BaseAdsManager::ShowInterstitial,
        &BaseAdsManager::PlayerRewardAds, &BaseAdsManager::NotShowOpenAd,
        &BaseAdsManager::ShowNormalInterstitial, &BaseAdsManager::ShowInterstitialDirectly,
        &BaseAdsManager::ShowForceInterstitial, &BaseAdsManager::StopForceInterstitial,
        &BaseAdsManager::HideBanner, &BaseAdsManager::ShowBanner})
    (m.*op)();
  EXPECT_EQ(fw::Time::timeScale(), 1.0f);
}

TEST_F(BaseAdsManagerTest, SurvivesSceneChanges) {
  BaseAdsManager& m = StartWithManager();
  // LoadScene takes effect while frames run, unlike LoadSceneNow, hence the two frames before the
  // checks.
  engine_->LoadScene("Empty");
  RunFrames(2);
  EXPECT_EQ(engine_->activeSceneName(), "Empty");
  EXPECT_EQ(BaseAdsManager::INSTANCE->get(), &m);
  EXPECT_EQ(engine_->Find("MAXAdsManager"), &m.gameObject());
}

// The asset seeds the interval and the forced period; the handler's default text
// cuts their fractions; remote values arrive with the SDK's notice.
TEST_F(BaseAdsManagerTest, AssetSeedsAndRemoteValuesTune) {
  WriteSetting(R"({"type": "AdsInfoSetting", "interstitialAdsCd": 30.7, "forceAdsCd": 75.9})");
  // No frame runs here, so the values checked are those set during loading: 30.7 becomes 30 and
  // 75.9 becomes 75.
  StartWithManager();
  EXPECT_EQ(BaseAdsManager::INTER_ADS.get(), 30.0f);
  EXPECT_EQ(BaseAdsManager::FORCE_ADS.get(), 75.0f);
  EXPECT_EQ(Logs()[0], "30_3");
}

TEST_F(BaseAdsManagerTest, RemoteValuesFromTheLocalSdk) {
  // Numbers and strings are mixed on purpose: 30.7 and 12 arrive as JSON numbers, "5" and "90" as
  // text, and both kinds must be applied.
  WriteRemote({{"INTER_ADS", 30.7}, {"START_ADS_LV", "5"}, {"AFK_ADS", 12}, {"FORCE_ADS", "90"}});
  BaseAdsManager& m = StartWithManager();
  EXPECT_EQ(BaseAdsManager::INTER_ADS.get(), 30.0f);  // not delivered yet
  RunFrames(1);
  // A delivered interval keeps its fraction, whereas the same 30.7 in the asset would be cut to
  // 30.
  EXPECT_EQ(BaseAdsManager::INTER_ADS.get(), 30.7f);
  EXPECT_EQ(BaseAdsManager::START_ADS_LV.get(), 5);
  EXPECT_EQ(m.ReturnADStartLvl(), 5);
  EXPECT_EQ(BaseAdsManager::AFK_ADS.get(), 12.0f);
  EXPECT_EQ(BaseAdsManager::FORCE_ADS.get(), 90.0f);
  EXPECT_THAT(Logs(),
              ElementsAre("30_3", "20_60", "Base Ads Manager Init Success!", "30.7_5", "12_90"));
}

// Each row: the four remote texts, and the values expected after the delivery
// that follows a first one of 45.5 / 4 / 15 / 50.
struct Delivery {
  const char* interAds;
  const char* startAdsLv;
  const char* afkAds;
  const char* forceAds;
  float inter;
  int start;
  float afk;
  float force;
};

// INTER_ADS accepts fractions and exponents, so "1e2" gives 100. The other three accept whole
// numbers only, even though AFK_ADS and FORCE_ADS are held as floats: "2.0" leaves AFK_ADS at 15
// and "1e3" leaves FORCE_ADS at 50. Each value is judged alone, so one bad text does not block the
// good ones beside it.
TEST_F(BaseAdsManagerTest, RemoteTextThatIsNoNumberOfItsKindKeepsThePreviousValue) {
  const Delivery rows[] = {
      {"abc", "4.5", "", "1e3", 45.5f, 4, 15, 50},           // not numbers of their kind
      {" 12 ", "+7", "-3", "0", 12, 7, -3, 0},               // whitespace, signs; no range check
      {"1e2", "99999999999", "20x", "nan", 100, 4, 15, 50},  // exponent ok; overflow, junk kept
      {"inf", "0x10", "2.0", "+-1", 45.5f, 4, 15, 50},
  };
  for (const Delivery& row : rows) {
    SCOPED_TRACE(row.interAds);
    // A new SDK and engine for each row keep one row's values and subscriptions out of the next.
    auto sdk = std::make_shared<fw::testing::ScriptedAnalytics>();
    StartEngine();
    fw::AnalyticsSdk::Install(sdk);
    engine_->LoadSceneNow("Ads");
    // Initialisation is requested during the scene load itself, before any frame has run.
    EXPECT_EQ(sdk->initializeCalls, 1);
    // These values all differ from the defaults of 30, 3, 20 and 60. A rejected text that reset
    // its value instead of keeping it would therefore fail the checks below.
    sdk->Deliver(
        {{"INTER_ADS", "45.5"}, {"START_ADS_LV", "4"}, {"AFK_ADS", "15"}, {"FORCE_ADS", "50"}});
    sdk->Deliver({{"INTER_ADS", row.interAds},
                  {"START_ADS_LV", row.startAdsLv},
                  {"AFK_ADS", row.afkAds},
                  {"FORCE_ADS", row.forceAds}});
    EXPECT_EQ(BaseAdsManager::INTER_ADS.get(), row.inter);
    EXPECT_EQ(BaseAdsManager::START_ADS_LV.get(), row.start);
    EXPECT_EQ(BaseAdsManager::AFK_ADS.get(), row.afk);
    EXPECT_EQ(BaseAdsManager::FORCE_ADS.get(), row.force);
  }
}

TEST_F(BaseAdsManagerTest, MissingOrUnreadableConfigurationFallsBackToAFreshAsset) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    const char* error;
  } cases[] = {
      {"missing", nullptr, "not found"},
      {"another type", R"({"type": "SoundSetting"})", "expected \"AdsInfoSetting\""},
      {"broken", R"({"type": "AdsInfoSetting", "forceAdsCd": )", "parse error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left its file behind, and the missing case needs the path to be
    // empty.
    std::filesystem::remove(assets() / "resources/Zubra/AdsSetting.json");
    if (c.file) WriteSetting(c.file);
    BaseAdsManager& m = StartWithManager();
    EXPECT_EQ(m.AdsInfoSetting.forceAdsCd, 60.0f);
    EXPECT_EQ(BaseAdsManager::INTER_ADS.get(), 30.0f);
    EXPECT_EQ(BaseAdsManager::FORCE_ADS.get(), 60.0f);
    std::vector<std::string> logs = Logs();
    // One error line comes before the usual three. The size is asserted because the checks below
    // index entries 0 and 3.
    ASSERT_EQ(logs.size(), 4u);
    EXPECT_THAT(logs[0], ::testing::StartsWith("Error Zubra Settingresources/Zubra/AdsSetting"));
    EXPECT_THAT(logs[0], HasSubstr(c.error));
    EXPECT_EQ(logs[3], "Base Ads Manager Init Success!");
  }
}

TEST_F(BaseAdsManagerTest, ASecondManagerDestroysItselfAndTheFirstKeepsItsRequest) {
  auto sdk = std::make_shared<fw::testing::ScriptedAnalytics>();
  StartEngine();
  fw::AnalyticsSdk::Install(sdk);
  engine_->LoadSceneNow("Ads");
  BaseAdsManager& first = *engine_->Find("MAXAdsManager")->GetComponent<BaseAdsManager>();
  int paid = 0;
  // The request gives the first manager state that the arriving copy could overwrite, both in the
  // static rewardType and in its own callback.
  first.ShowRewardAds(RewardType::Revive, [&] { ++paid; });

  engine_->LoadScene("Menu");
  RunFrames(2);
  // The copy in the new scene is gone; the survivor is the first.
  for (fw::GameObject* root : engine_->rootObjects()) EXPECT_NE(root->name(), "MAXAdsManager");
  EXPECT_EQ(engine_->Find("MAXAdsManager"), &first.gameObject());
  EXPECT_EQ(BaseAdsManager::INSTANCE->get(), &first);
  EXPECT_EQ(sdk->initializeCalls, 1);
  EXPECT_EQ(BaseAdsManager::rewardType.get(), RewardType::Revive);
  // Asserted rather than expected, because the next line calls it.
  ASSERT_TRUE(first.rewardCallback);
  first.rewardCallback();
  EXPECT_EQ(paid, 1);

  // One subscription, one pair of lines per delivery; the copy logged nothing.
  size_t before = Logs().size();
  // A delivery with one value still logs both lines, so a second subscription would show up as
  // four new lines instead of two.
  sdk->Deliver({{"START_ADS_LV", "6"}});
  std::vector<std::string> logs = Logs();
  EXPECT_EQ(logs.size(), before + 2);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "Base Ads Manager Init Success!"), 1);
}

TEST_F(BaseAdsManagerTest, ADestroyedInstanceReadsEmptyAndTheNextManagerTakesOver) {
  auto sdk = std::make_shared<fw::testing::ScriptedAnalytics>();
  StartEngine();
  fw::AnalyticsSdk::Install(sdk);
  engine_->LoadSceneNow("Ads");
  engine_->DestroyImmediate(*engine_->Find("MAXAdsManager"));
  // The handle reads empty right after the destruction, with no frame in between, so code that
  // tests it first does not reach a dead manager.
  EXPECT_FALSE(*BaseAdsManager::INSTANCE);

  engine_->LoadScene("Menu");
  RunFrames(1);
  BaseAdsManager* second = engine_->Find("MAXAdsManager")->GetComponent<BaseAdsManager>();
  EXPECT_EQ(BaseAdsManager::INSTANCE->get(), second);
  // The handler stays subscribed once, whichever manager subscribed it.
  size_t before = Logs().size();
  // Even an empty delivery logs its pair, which makes it a plain count of subscriptions: two lines
  // for one, four if the second manager had subscribed again.
  sdk->Deliver({});
  EXPECT_EQ(Logs().size(), before + 2);
}

TEST_F(BaseAdsManagerTest, EachEngineStartsWithoutAnInstanceAndWithInitialValues) {
  StartWithManager();
  // Both statics are moved away from their initial values, so the checks after the second start
  // can tell a reset from values that never changed. That engine loads no scene, which shows that
  // the reset does not depend on a manager.
  BaseAdsManager::INTER_ADS = 5.0f;
  BaseAdsManager::rewardType = RewardType::Test;
  StartEngine();
  EXPECT_FALSE(*BaseAdsManager::INSTANCE);
  EXPECT_EQ(BaseAdsManager::INTER_ADS.get(), 30.0f);
  EXPECT_EQ(BaseAdsManager::rewardType.get(), RewardType::Null);
}

TEST_F(BaseAdsManagerTest, ShowRewardAdsStoresTheRequestAndPaysNothing) {
  BaseAdsManager& m = StartWithManager();
  int paid = 0;
  m.ShowRewardAds(RewardType::DoubleCoins, [&] { ++paid; });
  // Several frames pass so that a payout put off to a later frame would be noticed too.
  RunFrames(3);
  EXPECT_EQ(BaseAdsManager::rewardType.get(), RewardType::DoubleCoins);
  EXPECT_TRUE(m.rewardCallback);
  EXPECT_EQ(paid, 0);
  // A new request replaces both.
  m.ShowRewardAds(RewardType::Test, nullptr);
  EXPECT_EQ(BaseAdsManager::rewardType.get(), RewardType::Test);
  EXPECT_FALSE(m.rewardCallback);
}

TEST_F(BaseAdsManagerTest, PlacementTextOfEachRewardType) {
  BaseAdsManager& m = StartWithManager();
  // Values run one past each end of the known range. Both -1 and 8 must give empty text, as 0
  // does.
  const std::pair<int, const char*> rows[] = {
      {0, ""},       {1, "Get_Money"},    {2, "Double_Money"}, {3, "Upgrade"}, {4, "Get_Skin"},
      {5, "Revive"}, {6, "SkinProgress"}, {7, "Test"},         {8, ""},        {-1, ""},
  };
  for (auto [value, text] : rows) {
    BaseAdsManager::rewardType = static_cast<RewardType>(value);
    EXPECT_EQ(m.GetGAPlacementByRewardType(), text) << value;
  }
}

// Resuming restores the time scale of the manager's start, not the one before the ad.
TEST_F(BaseAdsManagerTest, TimeOperationsRestoreTheScaleOfTheStart) {
  BaseAdsManager& m = StartWithManager();
  // The scale is changed before the first frame because Start records it then. The later change to
  // 2 comes too late to be recorded, so resuming goes to 0.5.
  fw::Time::SetTimeScale(0.5f);
  RunFrames(1);  // Start
  EXPECT_EQ(m.originTimeScale, 0.5f);
  fw::Time::SetTimeScale(2.0f);

  m.StopTime();
  EXPECT_EQ(fw::Time::timeScale(), 0.0f);
  EXPECT_TRUE(fw::AudioListener::pause());
  m.ResetTime();
  EXPECT_EQ(fw::Time::timeScale(), 0.5f);
  EXPECT_FALSE(fw::AudioListener::pause());
  // The pause notice has the same effect as StopTime when true and ResetTime when false, on both
  // the time scale and the audio.
  m.OnApplicationPauseOnAds(true);
  EXPECT_EQ(fw::Time::timeScale(), 0.0f);
  EXPECT_TRUE(fw::AudioListener::pause());
  m.OnApplicationPauseOnAds(false);
  EXPECT_EQ(fw::Time::timeScale(), 0.5f);
  EXPECT_FALSE(fw::AudioListener::pause());
}

}  // namespace
