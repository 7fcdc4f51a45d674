// The local ad network on the headless engine: its clock, loads, shows, closes,
// banner, random streams, input while an advert is up, and its settings file.
#include "platform/ads/local_ad_network.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/ads/sdk_key.h"
#include "platform/input.h"
#include "platform/ui/layout.h"
#include "test_support/engine_lab.h"
#include "test_support/scripted_ads.h"
#include "test_support/trace_reader.h"

namespace fw {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Counts the notices game code receives, with their arguments.
struct Receiver {
  // Holds one line per notice in the order received, across all units and types, so a test can
  // compare the whole sequence at once.
  std::vector<std::string> got;
  void Initialized(const AdSdkConfiguration&) { got.push_back("initialized"); }
  void Loaded(const std::string& id, const AdInfo& info) {
    got.push_back(fmt::format("loaded {} {}", id, info.networkName));
  }
  void LoadFailed(const std::string& id, const AdErrorInfo& e) {
    got.push_back(fmt::format("loadFailed {} {} {} {}", id, e.code, e.codeName, e.message));
  }
  void Displayed(const std::string& id, const AdInfo& info) {
    got.push_back(fmt::format("displayed {} {}", id, info.placement));
  }
  void DisplayFailed(const std::string& id, const AdErrorInfo& e, const AdInfo&) {
    got.push_back(fmt::format("displayFailed {} {} {}", id, e.code, e.codeName));
  }
  // The amount is reduced to whether it is above zero, so the tests don't depend on what an advert
  // earns.
  void Revenue(const std::string& id, const AdInfo& info) {
    got.push_back(fmt::format("revenuePaid {} {}", id, info.revenue > 0));
  }
  void Hidden(const std::string& id, const AdInfo&) { got.push_back("hidden " + id); }
  void Reward(const std::string& id, const AdReward& r, const AdInfo&) {
    got.push_back(fmt::format("reward {} {} {}", id, r.label, r.amount));
  }
  // App-open adverts and clicks are not subscribed to here; tests that need them read the trace
  // through Notices() instead.
  void Listen(AdSdk& sdk) {
    sdk.initialized.Add(this, &Receiver::Initialized);
    // A braced list in a range-for needs elements of one type, so the rewarded set is cast to the
    // type it shares with the interstitial's.
    for (FullScreenAdNotices* n :
         {&sdk.interstitial, static_cast<FullScreenAdNotices*>(&sdk.rewarded)}) {
      n->loaded.Add(this, &Receiver::Loaded);
      n->loadFailed.Add(this, &Receiver::LoadFailed);
      n->displayed.Add(this, &Receiver::Displayed);
      n->displayFailed.Add(this, &Receiver::DisplayFailed);
      n->revenuePaid.Add(this, &Receiver::Revenue);
      n->hidden.Add(this, &Receiver::Hidden);
    }
    sdk.rewarded.rewardReceived.Add(this, &Receiver::Reward);
    sdk.banner.loaded.Add(this, &Receiver::Loaded);
    sdk.banner.revenuePaid.Add(this, &Receiver::Revenue);
  }
};

// Tests set up an engine, make SDK calls between frames and advance by frame number, where 60
// frames are one second. Results are seen from two sides: receiver_ holds what game code was told,
// and the trace holds the network's own record with frame numbers. A call made after RunTo(n)
// counts from frame n's time, and its first notices come in frame n + 1.
class LocalAdNetworkTest : public testing::EngineLab {
 protected:
  // An engine whose data folder holds `settings` as ad-network.json, on an empty scene.
  AdSdk& Start(const std::string& settings, bool headless = true) {
    // An ofstream doesn't create missing folders: without this step the file would silently not be
    // written and the defaults would apply.
    std::filesystem::create_directories(dir_.path() / "data");
    // The stream is a temporary, so it is closed and the text is on disk before the engine starts
    // on the next line.
    std::ofstream(dir_.path() / "data" / "ad-network.json") << settings;
    return StartWithoutFile(headless);
  }
  AdSdk& StartWithoutFile(bool headless = true) {
    WriteScene("Empty", "");
    EngineConfig c = Config();
    c.headless = headless;
    NewEngine(c);
    engine_->LoadSceneNow("Empty");
    // Fetched only after the engine exists, because the engine's settings decide what the current
    // SDK is. Each call adds receiver_ to another SDK without clearing what it got, so a test that
    // starts several engines can't compare the full list.
    AdSdk& sdk = AdSdk::Current();
    receiver_.Listen(sdk);
    return sdk;
  }
  // Takes an absolute frame number, not a count: at frame 61, RunTo(360) runs 299 frames. The
  // target should not lie behind the current frame.
  void RunTo(int frame) { RunFrames(frame - engine_->frameCount()); }
  // "FRAME UNIT NOTICE" for every notice of the trace.
  std::vector<std::string> Notices() {
    // The engine is still running, so buffered lines must be written out before the file is read.
    engine_->trace().Flush();
    std::vector<std::string> out;
    for (const auto& j : testing::ReadTrace(dir_.path() / "trace.jsonl", "ads"))
      if (j.contains("notice"))
        out.push_back(fmt::format("{} {} {}", j["frame"].get<int>(), j["unit"].get<std::string>(),
                                  j["notice"].get<std::string>()));
    return out;
  }
  std::vector<nlohmann::json> Calls(const char* call) {
    std::vector<nlohmann::json> out;
    // Notices share this channel but have no "call" field; the default of "" passes over them
    // instead of failing.
    for (auto& j : Trace({"ads"}))
      if (j.value("call", "") == call) out.push_back(j);
    return out;
  }
  bool Active(const char* name) { return engine_->Find(name) != nullptr; }
  // Takes two frames, press in the first and release in the second, and the click takes effect on
  // release. Tests must count both: a click made after frame 2 shows its result in frame 4.
  void Click(const char* name) {
    InputEvent down, up;
    down.kind = InputEvent::Kind::ControlDown;
    up.kind = InputEvent::Kind::ControlUp;
    down.target = up.target = name;
    engine_->input().Queue(down);
    RunFrames(1);
    engine_->input().Queue(up);
    RunFrames(1);
  }

  Receiver receiver_;
};

TEST_F(LocalAdNetworkTest, WithTheDefaultsAnInterstitialLoadsInASecondAndClosesItselfAfterFive) {
  AdSdk& sdk = Start("{}");
  sdk.InitializeSdk();  // at scene creation, as the ad manager's Awake does
  EXPECT_FALSE(sdk.IsInitialized());
  RunTo(1);
  EXPECT_TRUE(sdk.IsInitialized());
  // Called after frame 1 with the default latency of 1 s, which is 60 frames, so the advert is
  // ready in frame 61 and not yet in frame 60.
  sdk.LoadInterstitial("inter");
  RunTo(60);
  EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
  engine_->SetTimeScale(0);  // a frozen game: the network runs on real time
  RunTo(61);
  EXPECT_TRUE(sdk.IsInterstitialReady("inter"));
  sdk.ShowInterstitial("inter", "Win");
  RunTo(62);
  EXPECT_TRUE(Active("AdCard"));
  EXPECT_FALSE(sdk.IsInterstitialReady("inter"));  // used up by the show
  RunTo(360);
  EXPECT_TRUE(Active("AdCard"));
  RunTo(361);  // 5 s after the show, which came at frame 61's time
  EXPECT_FALSE(Active("AdCard"));
  EXPECT_THAT(Notices(), ElementsAre("1 sdk initialized", "61 interstitial loaded",
                                     "62 interstitial displayed", "62 interstitial revenuePaid",
                                     "361 interstitial hidden"));
  EXPECT_THAT(receiver_.got,
              ElementsAre("initialized", "loaded inter Fennwick House", "displayed inter Win",
                          "revenuePaid inter true", "hidden inter"));
}

// Covers both ways a rewarded advert can end: closed early by the player, with no reward, and run
// to its end, with one.
TEST_F(LocalAdNetworkTest, ARewardedAdvertPaysOnlyWhenItRanToItsEnd) {
  AdSdk& sdk = Start(R"({"rewarded": {"latency": 0, "duration": 2}})");
  sdk.LoadRewardedAd("rw");
  RunTo(1);
  sdk.ShowRewardedAd("rw", "Test");
  RunTo(2);
  EXPECT_TRUE(Active("AdCloseButton"));  // a rewarded advert may be closed at once
  // Press in frame 3, release in frame 4: the advert is hidden in frame 4, well before its 2 s are
  // over, and the list below has no reward for it.
  Click("AdCloseButton");
  EXPECT_FALSE(Active("AdCard"));
  sdk.LoadRewardedAd("rw");
  RunTo(10);
  // Shown at frame 10's time, so 2 s, or 120 frames, end in frame 130.
  sdk.ShowRewardedAd("rw", "Test");
  RunTo(130);  // closes itself at its end: the reward comes first, in the same step
  EXPECT_THAT(
      Notices(),
      ElementsAre("1 rewarded loaded", "2 rewarded displayed", "2 rewarded revenuePaid",
                  "4 rewarded hidden", "5 rewarded loaded", "11 rewarded displayed",
                  "11 rewarded revenuePaid", "130 rewarded rewardReceived", "130 rewarded hidden"));
  // The settings name no reward, so the label and amount are the defaults.
  EXPECT_THAT(receiver_.got, ::testing::Contains("reward rw coins 1"));
}

TEST_F(LocalAdNetworkTest, AnInterstitialMayBeClosedAfterFiveSeconds) {
  // The long duration keeps the advert from closing itself before the close button can be tested.
  AdSdk& sdk = Start(R"({"interstitial": {"latency": 0, "duration": 30}})");
  sdk.LoadInterstitial("inter");
  RunTo(1);
  sdk.ShowInterstitial("inter");
  RunTo(300);  // 4.98 s shown
  EXPECT_FALSE(Active("AdCloseButton"));
  // The show counts from frame 1's time, so 300 frames later, in frame 301, exactly 5 s have
  // passed. The click then takes frames 302 and 303.
  RunTo(301);
  EXPECT_TRUE(Active("AdCloseButton"));
  Click("AdCloseButton");
  EXPECT_FALSE(Active("AdCard"));
  EXPECT_THAT(Notices().back(), "303 interstitial hidden");
}

TEST_F(LocalAdNetworkTest, ShowsAreDeclinedWithNothingLoadedOrAnAdvertUp) {
  AdSdk& sdk = Start(R"({"interstitial": {"latency": 0}, "appOpen": {"latency": 0}})");
  // Nothing has been loaded yet, so this show is declined; it leaves a traced call but raises no
  // notice.
  sdk.ShowInterstitial("inter", "Early");
  sdk.LoadInterstitial("inter");
  sdk.LoadAppOpenAd("open");
  sdk.LoadAppOpenAd("open");  // already loading: changes nothing
  RunTo(1);
  sdk.ShowAppOpenAd("open");
  // The interstitial is loaded by now, but the app-open advert is already up, so this show is
  // declined too.
  sdk.ShowInterstitial("inter");
  RunTo(2);
  std::vector<std::string> results;
  for (const auto& j : Calls("show")) results.push_back(j.value("result", ""));
  EXPECT_THAT(results, ElementsAre("declined", "shown", "declined"));
  // Index 2 is the second app-open load, after the interstitial's and the first app-open one.
  EXPECT_EQ(Calls("load")[2].value("result", ""), "ignored");
  // A declined show doesn't use up the loaded advert, unlike one that is shown.
  EXPECT_TRUE(sdk.IsInterstitialReady("inter"));  // still loaded for later
  EXPECT_THAT(Notices(), ElementsAre("1 interstitial loaded", "1 appOpen loaded",
                                     "2 appOpen displayed", "2 appOpen revenuePaid"));
}

TEST_F(LocalAdNetworkTest, FailuresCarryTheConfiguredCodes) {
  // A fill of 0 makes every load fail and a displayFailRate of 1 makes every show fail, so the
  // outcome doesn't depend on random draws. The rewarded unit sets no display error, so its
  // default code and name are expected.
  AdSdk& sdk = Start(R"({
    "interstitial": {"latency": 0.5, "fill": 0, "loadErrorCode": 3, "loadErrorName": "TIMEOUT"},
    "rewarded": {"latency": 0, "displayFailRate": 1}})");
  sdk.LoadInterstitial("inter");
  sdk.LoadRewardedAd("rw");
  RunTo(1);
  sdk.ShowRewardedAd("rw");
  RunTo(31);
  EXPECT_FALSE(Active("AdCard"));
  EXPECT_THAT(receiver_.got,
              ElementsAre("loaded rw Fennwick House", "displayFailed rw -23 DISPLAY_FAILED",
                          "loadFailed inter 3 TIMEOUT TIMEOUT"));
  // A show that was accepted but could not display is "failed", which is distinct from "declined"
  // and does raise a notice.
  EXPECT_EQ(Calls("show")[0]["result"], "failed");
  // The load was requested before frame 1, so 0.5 s, or 30 frames, end in frame 30.
  EXPECT_EQ(Notices()[2], "30 interstitial loadFailed");
}

TEST_F(LocalAdNetworkTest, EachUnitTypeDrawsFromItsOwnStream) {
  // The interstitial's fills are the same whether or not rewarded loads come between.
  auto fills = [&](bool withRewarded) {
    // Each run builds a new engine with the same seed, so both start from the same random state.
    // The rewarded fill of 0 leaves nothing loaded, so each pass can make a fresh rewarded
    // request.
    AdSdk& sdk = Start(R"({"seed": 7, "interstitial": {"latency": 0, "fill": 0.5, "duration": 0},
                           "rewarded": {"latency": 0, "fill": 0}})");
    std::string out;
    for (int i = 0; i < 24; ++i) {
      sdk.LoadInterstitial("inter");
      if (withRewarded) sdk.LoadRewardedAd("rw");
      RunFrames(1);
      out += sdk.IsInterstitialReady("inter") ? '1' : '0';
      // After a failed load there is nothing to show and this is declined, which leaves the unit
      // free to load again on the next pass.
      sdk.ShowInterstitial("inter");  // closes itself at once: the next load draws again
      RunFrames(1);
    }
    return out;
  };
  std::string alone = fills(false);
  EXPECT_EQ(alone, fills(true));
  // A string of one repeated digit would match in both runs even if the streams were shared, so
  // both outcomes must occur.
  EXPECT_NE(alone.find('0'), std::string::npos);
  EXPECT_NE(alone.find('1'), std::string::npos);
}

TEST_F(LocalAdNetworkTest, AFullScreenAdvertTakesThePointer) {
  WriteScene("Buttons", R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "PlayButton", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                           {"type": "Button"}]}]})");
  AdSdk& sdk = Start(R"({"interstitial": {"latency": 0}})");
  // Replaces the empty scene that Start loads, so there is a real button underneath the advert.
  engine_->LoadSceneNow("Buttons");
  sdk.LoadInterstitial("inter");
  RunTo(1);
  sdk.ShowInterstitial("inter");
  RunTo(2);
  Click("PlayButton");
  Click("PlayButton");
  ScreenRect play = ControlRect(*engine_->Find("PlayButton"));
  // The card covers the button, so a hit test at the button's centre finds the card. The clicks
  // above name their target directly and so have to be dropped separately.
  EXPECT_EQ(HitTestControls(*engine_, play.center())->name(), "AdCard");
  Click("AdCard");  // the advert's own controls still take presses
  // The two clicks on PlayButton used frames 3 to 6, so this press falls in frame 7 and its
  // release in frame 8.
  EXPECT_EQ(Notices().back(), "8 interstitial clicked");
  auto dropped = Trace({"input"});
  ASSERT_EQ(dropped.size(), 1u);  // one note for the whole advert
  EXPECT_EQ(dropped[0]["dropped"], "PlayButton");
  EXPECT_THAT(Trace({"error"}), IsEmpty());
}

TEST_F(LocalAdNetworkTest, TheBannerLoadsShowsAndRefreshesWhileShown) {
  AdSdk& sdk = Start(R"({"banner": {"refresh": 10}})");
  // Creating a banner also starts its first load; no separate load call is made, and the notice
  // comes in frame 60.
  sdk.CreateBanner("ban", BannerPosition::BottomCenter);
  sdk.SetBannerBackgroundColor("ban", Color::black());
  RunTo(61);
  EXPECT_FALSE(Active("AdBanner"));  // hidden until shown
  sdk.ShowBanner("ban");
  RunTo(62);
  ScreenRect strip = ControlRect(*engine_->Find("AdBanner"));
  // The height is int(720 / 6.4) + 25 = 112 + 25 = 137. A y of 0 is the bottom edge of the screen.
  EXPECT_EQ(strip, (ScreenRect{0, 0, 720, 137}));
  engine_->SetScreenSize(1080, 1920);
  RunFrames(1);
  EXPECT_EQ(ControlRect(*engine_->Find("AdBanner")).height, 193);  // int(1080 / 6.4) + 25
  engine_->SetScreenSize(720, 1280);
  // The refresh runs from the show at frame 61's time: 600 frames to 661, then 60 for the load,
  // giving 721. Frame 722 is one past it.
  RunTo(62 + 600 + 60);  // one refresh: 10 s, then its 1 s load
  Click("AdBanner");
  sdk.HideBanner("ban");
  // Long enough for further refreshes if the timer kept running while hidden; the list below ends
  // at the click, so none came.
  RunTo(2000);
  EXPECT_FALSE(Active("AdBanner"));
  // A load earns nothing while the banner is hidden: revenue waits for the show in frame 62. The
  // refresh loads while shown, so it pays in the same frame.
  EXPECT_THAT(Notices(),
              ElementsAre("60 banner loaded", "62 banner revenuePaid", "721 banner loaded",
                          "721 banner revenuePaid", "724 banner clicked"));

  sdk.CreateBanner("top", BannerPosition::TopCenter);
  RunTo(2060);
  sdk.ShowBanner("top");
  RunTo(2061);
  // With y counted from the bottom, a strip at the top starts at 1280 - 137 = 1143.
  EXPECT_EQ(ControlRect(*engine_->Find("AdBanner")), (ScreenRect{0, 1280 - 137, 720, 137}));
}

TEST_F(LocalAdNetworkTest, TheClockStandsStillWhilePaused) {
  AdSdk& sdk = Start("{}");
  sdk.LoadInterstitial("inter");
  RunTo(30);
  engine_->Pause();
  engine_->Resume();
  engine_->RunFrame(engine_->realTime() + 60);  // a minute away: counts as 1/3 s
  EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
  // The 1 s load has had 30 frames and the capped 1/3 s, about 0.83 s. Ten more frames would
  // complete it; twelve leave a margin for rounding.
  for (int i = 0; i < 12; ++i) engine_->RunFrame(engine_->realTime() + 1 / 60.0);
  EXPECT_TRUE(sdk.IsInterstitialReady("inter"));
}

TEST_F(LocalAdNetworkTest, HeadlessRunsWithoutSettingsHaveNoNetwork) {
  AdSdk& sdk = StartWithoutFile();
  sdk.InitializeSdk();
  sdk.LoadInterstitial("inter");
  // Twice the default load time, so a network that was merely slow would have answered by now.
  RunTo(120);
  EXPECT_FALSE(sdk.IsInitialized());
  EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
  EXPECT_THAT(Trace({"ads"}), IsEmpty());

  AdSdk& window = StartWithoutFile(false);  // the window always runs one, on the defaults
  window.InitializeSdk();
  RunTo(1);
  EXPECT_TRUE(window.IsInitialized());
}

TEST_F(LocalAdNetworkTest, AnInstalledSdkReplacesTheNetworkAndItsPendingNotices) {
  AdSdk& network = Start("{}");
  network.InitializeSdk();  // its notice is queued for frame 1
  auto scripted = std::make_shared<testing::ScriptedAds>();
  AdSdk::Install(scripted);
  EXPECT_EQ(&AdSdk::Current(), scripted.get());
  Receiver late;
  late.Listen(*scripted);
  // The lambda refers to the local pointer, so it has to run before the test ends; the frame below
  // sees to that.
  scripted->Later([&] { scripted->FireInitialized(); });
  RunTo(1);
  EXPECT_THAT(late.got, ElementsAre("initialized"));
  // The network's own notice would be traced in frame 1 if it had stayed queued after the
  // replacement.
  EXPECT_THAT(Notices(), IsEmpty());
}

TEST_F(LocalAdNetworkTest, TheKeyIsNeverTraced) {
  AdSdk& sdk = Start("{}");
  sdk.SetSdkKey(BuildAdSdkKey());
  sdk.InitializeSdk();
  RunTo(2);
  ASSERT_EQ(BuildAdSdkKey().size(), 86u);
  engine_->trace().Flush();
  std::ifstream in(dir_.path() / "trace.jsonl");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Shows that the call itself was recorded, so the key's absence from the trace means it was left
  // out of that record.
  EXPECT_THAT(trace, HasSubstr("setSdkKey"));
  EXPECT_THAT(trace, ::testing::Not(HasSubstr(std::string(BuildAdSdkKey()))));
}

// Each bad field is reported by its path and falls back alone, while a file that can't be parsed
// or isn't an object is reported once as a whole. A field valid for one unit can be unknown for
// another, as refresh is for the interstitial. The number 1e999 is too large for a double, so it
// fails the parse and only the file is named.
TEST_F(LocalAdNetworkTest, BadSettingsAreNamedAndKeepTheirDefaults) {
  struct Case {
    const char* file;
    std::vector<std::string> errors;
  } cases[] = {
      {R"({"interstitial": {"latency": -1, "fill": 0}})",
       {"interstitial.latency: expected seconds >= 0, got -1"}},
      {R"({"rewarded": {"fill": 1.5, "loadErrorName": ""}, "banner": {"refresh": 0}})",
       {"banner.refresh: expected seconds > 0, got 0",  // in the order of the keys
        "rewarded.fill: expected a rate 0..1, got 1.5",
        "rewarded.loadErrorName: expected a non-empty text"}},
      {R"({"seed": -3, "appOpen": [], "interstitial": {"refresh": 5, "displayErrorCode": 1.5}})",
       {"appOpen: expected an object",
        "interstitial.displayErrorCode: expected a whole number, got 1.5",
        "interstitial.refresh: unknown field", "seed: expected a whole number >= 0, got -3"}},
      {R"({"interstitial": {"latency": 1e999}})", {"ad-network.json"}},
      {R"({"interstitial": )", {"ad-network.json"}},
      {"[1]", {"ad-network.json: expected an object"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Overwrites the previous case's file and starts a new engine; the exact count below relies on
    // the trace holding only this engine's errors.
    Start(c.file);
    RunTo(1);
    std::vector<nlohmann::json> errors = Trace({"log"});
    // Stops the test on a mismatch, since the loop indexes both lists together.
    ASSERT_EQ(errors.size(), c.errors.size());
    for (size_t i = 0; i < errors.size(); ++i) {
      EXPECT_EQ(errors[i]["level"], "error");
      EXPECT_THAT(errors[i]["message"].get<std::string>(), HasSubstr(c.errors[i]));
    }
  }
  AdNetworkSettings s =
      ReadAdNetworkSettings(dir_.path() / "data" / "ad-network.json");  // "[1]": all defaults
  EXPECT_EQ(s.unit(AdUnitType::Rewarded).duration, 15);
  EXPECT_EQ(s.unit(AdUnitType::AppOpen).duration, 3);
  EXPECT_EQ(s.unit(AdUnitType::Interstitial).latency, 1);
  // A bad field keeps its default and the good ones around it still apply.
  std::ofstream(dir_.path() / "data" / "ad-network.json")
      << R"({"interstitial": {"latency": -1, "fill": 0}})";
  s = ReadAdNetworkSettings(dir_.path() / "data" / "ad-network.json");
  EXPECT_EQ(s.unit(AdUnitType::Interstitial).latency, 1);
  EXPECT_EQ(s.unit(AdUnitType::Interstitial).fill, 0);
}

}  // namespace
}  // namespace fw
