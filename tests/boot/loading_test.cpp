// The boot scene: the loading bar's three stretches and label, the go-ahead from
// the protection timer and from the full bar, the held background load of the
// next scene, and what the boot component sets up on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ads/base_ads_manager.h"
#include "boot/game_init.h"
#include "boot/loading_progress.h"
#include "level/screen_lab.h"
#include "platform/analytics/analytics.h"
#include "platform/log.h"
#include "platform/text_format.h"
#include "platform/time.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "test_support/scripted_analytics.h"

namespace {

// An ad manager that notes the frames in which it is told to close the app-open window.
class RecordingAds : public BaseAdsManager {
  FW_COMPONENT(RecordingAds)
 public:
  static void Describe(fw::TypeBuilder<RecordingAds>& t) { t.Inherit<BaseAdsManager>(); }
  void NotShowOpenAd() override { calls.push_back(fw::Time::frameCount()); }
  std::vector<int> calls;
};

constexpr const char* kLoadingScreen = R"({"name": "Loading",
    "components": [{"type": "LoadingProgress"}],
    "children": [{"name": "Bar", "components": [{"type": "Image", "fillMethod": "horizontal"}]},
                 {"name": "Label", "components": [{"type": "Text"}]}]})";
constexpr const char* kBootRoot =
    R"({"name": "GameInit", "components": [{"type": "GameInit", "nextScene": "Next"}]})";
constexpr const char* kAds = R"({"name": "Ads", "components": [{"type": "RecordingAds"}]})";

class LoadingTest : public fw::testing::ScreenLab {
 protected:
  void SetUp() override {
    ScreenLab::SetUp();
    fw::ComponentRegistry::Global().Add<RecordingAds>();
    WriteScene("Next", R"({"name": "Thing"})");
  }
  void TearDown() override { fw::Log::SetEnabled(true); }  // the boot switches the process's log

  void WriteBoot(const std::string& loadingScreen = kLoadingScreen,
                 const std::string& root = kBootRoot) {
    WriteScene("Boot", root + ", " + loadingScreen + ", " + kAds);
  }
  fw::Image& Bar() { return Get<fw::Image>("Loading/Bar"); }
  fw::Text& Label() { return Get<fw::Text>("Loading/Label"); }
  std::vector<int> AdCalls() {
    return static_cast<RecordingAds&>(**BaseAdsManager::INSTANCE).calls;
  }

  // Runs frames until the boot scene is gone; the frames of the go-ahead and of the next scene.
  struct Handover {
    int goAhead = -1, nextScene = -1;
  };
  Handover RunToNextScene(int maxFrames) {
    Handover h;
    while (engine_->frameCount() < maxFrames && engine_->activeSceneName() == "Boot") {
      RunFrames(1);
      if (fw::GameObject* root = engine_->Find("GameInit"))
        if (h.goAhead < 0 && root->GetComponent<GameInit>()->isNext)
          h.goAhead = engine_->frameCount();
    }
    if (engine_->activeSceneName() == "Next") h.nextScene = engine_->frameCount();
    return h;
  }
};

// Frame 1 starts the boot at game time 1/60, so "after s seconds" is frame 1 + 60 s.
constexpr int FrameAfter(double seconds) { return 1 + static_cast<int>(seconds * 60 + 0.5); }

TEST_F(LoadingTest, BarFillsInThreeStretchesAndTheNextSceneFollowsTheGoAhead) {
  struct Case {
    float protection;
    double lastStretch;                           // _lastStepTime
    std::vector<std::pair<double, float>> fills;  // seconds after start, fill amount
    size_t adCalls;  // the timer's go-ahead, and the full bar's if it comes
  } cases[] = {
      // 2 s + 1 s + 2 s: the timer and the full bar give the go-ahead in the same frame.
      {5, 2, {{1, 0.15f}, {2, 0.3f}, {2.5, 0.64f}, {3, 0.98f}, {4, 0.99f}}, 2},
      // The go-ahead comes when the bar has just reached 30 %; the bar never completes.
      {2, 1, {{1, 0.15f}, {1.9, 0.285f}}, 1},
      // The bar creeps from 98 % to 100 % over the last 7 s.
      {10, 7, {{3, 0.98f}, {6.5, 0.99f}, {9.9, 0.9997f}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protection);
    WriteAdsSetting(c.protection, true);
    WriteBoot();
    Launch("Boot");
    RunFrames(1);
    EXPECT_EQ(Get<LoadingProgress>("Loading")._lastStepTime, c.lastStretch);
    EXPECT_EQ(Get<GameInit>("GameInit").ForceEnterGameCd, c.protection);
    for (auto [seconds, fill] : c.fills) {
      while (engine_->frameCount() < FrameAfter(seconds)) RunFrames(1);
      EXPECT_NEAR(Bar().fillAmount, fill, 0.003) << seconds << " s";
    }
    Handover h = RunToNextScene(FrameAfter(c.protection + 1));
    EXPECT_NEAR(h.goAhead, FrameAfter(c.protection), 1);
    EXPECT_EQ(h.nextScene, h.goAhead + 1);  // the load reached 0.9 long before
    std::vector<int> calls = AdCalls();
    ASSERT_EQ(calls.size(), c.adCalls);
    for (int frame : calls) EXPECT_EQ(frame, h.goAhead);
  }
}

TEST_F(LoadingTest, WithoutProtectionTheGoAheadOnlySetsTheFlag) {
  WriteAdsSetting(3, false);
  WriteBoot();
  Launch("Boot");
  Handover h = RunToNextScene(FrameAfter(5));
  EXPECT_NEAR(h.goAhead, FrameAfter(3), 1);
  EXPECT_EQ(h.nextScene, h.goAhead + 1);
  EXPECT_TRUE(AdCalls().empty());
}

TEST_F(LoadingTest, LabelShowsZeroUntilTheFirstPhysicsStepThenTheLoadingPercentage) {
  WriteAdsSetting(5, true);
  WriteBoot();
  Launch("Boot");
  RunFrames(1);  // 1/60 s of game time: no physics step yet
  EXPECT_EQ(Label().text, "0%");
  EXPECT_EQ(Bar().fillAmount, 0);
  RunFrames(1);
  EXPECT_EQ(Label().text, "LOADING...0%");

  // Whole percentages, rounded half to even, written on each physics step.
  LoadingProgress& loading = Get<LoadingProgress>("Loading");
  struct Row {
    float fill;
    const char* label;
  } rows[] = {{0.3f, "LOADING...30%"},   {0.98f, "LOADING...98%"},  {1, "LOADING...100%"},
              {0.125f, "LOADING...12%"}, {0.135f, "LOADING...14%"}, {0.004f, "LOADING...0%"}};
  for (const Row& r : rows) {
    Bar().fillAmount = r.fill;
    loading.FixedUpdate();
    EXPECT_EQ(Label().text, r.label) << r.fill;
  }
}

TEST_F(LoadingTest, MissingAdsConfigurationFallsBackToFreshValuesAndStillBoots) {
  WriteBoot();  // no resources/Zubra/AdsSetting.json
  Launch("Boot");
  Handover h = RunToNextScene(FrameAfter(6));
  EXPECT_NEAR(h.goAhead, FrameAfter(5), 1);  // a fresh asset protects for 5 s...
  EXPECT_EQ(h.nextScene, h.goAhead + 1);
  EXPECT_TRUE(AdCalls().empty());  // ...and does not ask for protection
  bool logged = false;
  for (const auto& line : Trace({"log"}))
    logged = logged || line["message"].get<std::string>().starts_with("Error Zubra Setting");
  EXPECT_TRUE(logged);
}

TEST_F(LoadingTest, BrokenLoadingScreenStopsOnlyItselfAndTheTimerStillHandsOver) {
  WriteAdsSetting(2, true);
  WriteBoot(R"({"name": "Loading", "components": [{"type": "LoadingProgress"}],
                "children": [{"name": "Bar"}]})");
  Launch("Boot");
  Handover h = RunToNextScene(FrameAfter(3));
  EXPECT_NEAR(h.goAhead, FrameAfter(2), 1);
  EXPECT_EQ(h.nextScene, h.goAhead + 1);
  std::vector<nlohmann::json> errors = Trace({"error"});
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0]["component"], "LoadingProgress");
  EXPECT_EQ(errors[0]["callback"], "Start");
}

TEST_F(LoadingTest, FullBarWithoutAGameInitRootLeavesTheGoAheadToTheTimer) {
  WriteAdsSetting(5, true);
  // The boot component under another root: the bar finds no root named "GameInit".
  WriteBoot(kLoadingScreen, R"({"name": "Boot", "children": [)" + std::string(kBootRoot) + "]}");
  Launch("Boot");
  int frames = 0;
  while (engine_->activeSceneName() == "Boot" && frames++ < FrameAfter(6)) RunFrames(1);
  EXPECT_EQ(engine_->activeSceneName(), "Next");
  EXPECT_EQ(AdCalls().size(), 1u);  // only the timer's
  EXPECT_TRUE(Trace({"error"}).empty());
}

TEST_F(LoadingTest, BootStartsAnalyticsFixesTheFrameRateAndFollowsTheBuildForTheLog) {
  WriteAdsSetting(5, true);
  WriteScene("Boot", kBootRoot);  // the boot component alone: nobody else starts the SDK
  for (bool development : {false, true}) {
    SCOPED_TRACE(development);
    fw::EngineConfig config = Config();
    config.developmentBuild = development;
    NewEngine(config);
    auto analytics = std::make_shared<fw::testing::ScriptedAnalytics>();
    fw::AnalyticsSdk::Install(analytics);
    engine_->LoadSceneNow("Boot");
    EXPECT_EQ(analytics->initializeCalls, 1);
    EXPECT_EQ(engine_->targetFrameRate(), 60);
    RunFrames(1);
    EXPECT_EQ(fw::Log::enabled(), development);
  }
}

}  // namespace
