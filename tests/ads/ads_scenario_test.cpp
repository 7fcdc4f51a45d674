// The ad layer end to end on the built binary, run headless on the local ad
// network: the win's interstitial, the debug panel's countdown and reward tests,
// the load back-off on a network that fills nothing, and the banner after each
// scene load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ads/sdk_key.h"
#include "test_support/temp_dir.h"
#include "test_support/trace_reader.h"

namespace fw::testing {
namespace {

using ::testing::ElementsAre;
using Json = nlohmann::json;
constexpr double kFrame = 1.0 / 60;

class AdsRun {
 public:
  AdsRun(const std::string& flags, const std::string& network, const std::string& script,
         double seconds) {
    std::ofstream(dir_.path() / "network.json") << network;
    std::ofstream(dir_.path() / "input.txt") << script;
    std::string cmd = std::string(FW_BINARY) + " --headless --seconds " + std::to_string(seconds) +
                      " --data-dir " + Path("data") + " --input " + Path("input.txt") +
                      " --trace " + Path("trace.jsonl") + " --ad-network " + Path("network.json") +
                      " " + flags + " >" + Path("out.txt") + " 2>&1 </dev/null";
    int rc = std::system(cmd.c_str());
    status_ = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    trace_ = ReadTrace(dir_.path() / "trace.jsonl");
  }
  int status() const { return status_; }
  // Whether the trace or the program's output holds `text` anywhere.
  bool Mentions(const std::string& text) const {
    for (const char* file : {"trace.jsonl", "out.txt"}) {
      std::ifstream in(dir_.path() / file);
      std::stringstream s;
      s << in.rdbuf();
      if (s.str().find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Lines of `kind` whose members include every member of `match`.
  std::vector<Json> Lines(const std::string& kind, const Json& match = Json::object()) const {
    std::vector<Json> out;
    for (const Json& j : trace_) {
      if (j["kind"] != kind) continue;
      bool all = true;
      for (auto it = match.begin(); it != match.end(); ++it)
        all = all && j.contains(it.key()) && j[it.key()] == it.value();
      if (all) out.push_back(j);
    }
    return out;
  }
  std::vector<double> Times(const std::string& kind, const Json& match) const {
    std::vector<double> out;
    for (const Json& j : Lines(kind, match)) out.push_back(j["time"]);
    return out;
  }

 private:
  std::string Path(const std::string& name) const {
    return "'" + (dir_.path() / name).string() + "'";
  }
  TempDir dir_;
  int status_ = -1;
  std::vector<Json> trace_;
};

// The app-open advert that loads at start freezes the game for this long
// (displayed in frame 62, hidden in frame 241 with the defaults).
constexpr int kAppOpenFrozenFrames = 179;

// A level's winning script, every action moved `delayFrames` later.
std::string WinScript(int level, int delayFrames) {
  char name[64];
  std::snprintf(name, sizeof name, "/wins/level_%02d.txt", level);
  std::ifstream in(std::string(FW_TEST_FIXTURES) + name);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    double at;
    std::string rest;
    words >> at;
    std::getline(words, rest);
    out += std::to_string(at + delayFrames / 60.0) + rest + "\n";
  }
  return out;
}

TEST(AdsScenario, AWonLevelIsFollowedByAnInterstitialThatFreezesTheGameUntilItCloses) {
  AdsRun run("--scene Game --set-pref SelectedLevel=0", "{}", WinScript(0, kAppOpenFrozenFrames),
             30);
  ASSERT_EQ(run.status(), 0);
  std::vector<Json> appOpen = run.Lines("ads", {{"unit", "appOpen"}, {"notice", "hidden"}});
  ASSERT_EQ(appOpen.size(), 1u);
  ASSERT_EQ(
      appOpen[0]["frame"].get<int>() -
          run.Lines("ads", {{"unit", "appOpen"}, {"notice", "displayed"}})[0]["frame"].get<int>(),
      kAppOpenFrozenFrames);
  std::vector<double> win = run.Times("scene", {{"name", "GameWin"}});
  std::vector<double> shows = run.Times("ads", {{"unit", "interstitial"}, {"call", "show"}});
  ASSERT_EQ(win.size(), 1u);
  ASSERT_EQ(shows.size(), 1u);
  // The level controller asks in the frame it opens the win screen, 1 s after the win.
  EXPECT_NEAR(shows[0], win[0], kFrame);
  std::vector<double> displayed =
      run.Times("ads", {{"unit", "interstitial"}, {"notice", "displayed"}});
  std::vector<double> hidden = run.Times("ads", {{"unit", "interstitial"}, {"notice", "hidden"}});
  ASSERT_EQ(displayed.size(), 1u);
  ASSERT_EQ(hidden.size(), 1u);
  std::vector<Json> scales = run.Lines("timescale");
  std::vector<Json> freeze = run.Lines("sound", {{"action", "pause-all"}});
  std::vector<Json> thaw = run.Lines("sound", {{"action", "resume-all"}});
  ASSERT_EQ(freeze.size(), 2u);  // the app-open advert's, then the interstitial's
  ASSERT_EQ(thaw.size(), 2u);
  freeze.erase(freeze.begin());
  thaw.erase(thaw.begin());
  EXPECT_EQ(freeze[0]["time"], displayed[0]);
  EXPECT_EQ(thaw[0]["time"], hidden[0]);
  // Game time stands still while the advert runs its 5 s of real time.
  EXPECT_NEAR(thaw[0]["real"].get<double>() - freeze[0]["real"].get<double>(), 5, 2 * kFrame);
  bool frozen = false, restored = false;
  for (const Json& s : scales) {
    if (s["time"] == displayed[0] && s["value"] == 0) frozen = true;
    if (frozen && s["time"] == hidden[0] && s["value"] == 1) restored = true;
  }
  EXPECT_TRUE(frozen);
  EXPECT_TRUE(restored);
  EXPECT_FALSE(run.Mentions(std::string(BuildAdSdkKey())));
  // The next interstitial is loaded after the close.
  EXPECT_EQ(run.Times("ads", {{"unit", "interstitial"}, {"call", "load"}}).back(), hidden[0]);
}

TEST(AdsScenario, DebugPanelCountsDownTheForcedInterstitialAndFlashesTheReward) {
  const std::string seconds = "MAXAdsManager/CountDown/Panel/Face/Seconds:Text.text";
  const std::string reward = "DebugPanel/Panel/Buttons/RewardLabel:Text.color";
  AdsRun run("--scene Menu --development-build 1 --watch " + seconds + " --watch " + reward, "{}",
             "6 click DebugButton\n7 click ForceAdsButton\n80 click RewardTestButton\n", 110);
  ASSERT_EQ(run.status(), 0);
  std::vector<double> clicks = run.Times("log", {{"message", "Force Start"}});
  ASSERT_GE(clicks.size(), 1u);
  const double start = clicks[0] - kFrame;  // the first pass counts the click's frame
  std::vector<std::string> shown;
  std::vector<double> at;
  for (const Json& w : run.Lines("watch", {{"path", seconds}})) {
    // Only what the overlay shows: the line of its hiding repeats the last value.
    if (!w["value"].is_string() || !w.value("active", true)) continue;
    shown.push_back(w["value"]);
    at.push_back(w["time"].get<double>() - start);
  }
  ASSERT_GE(shown.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(shown.end() - 4, shown.end()),
              ElementsAre("4", "3", "2", "1"));
  EXPECT_NEAR(at[at.size() - 4], 56, 2 * kFrame);
  std::vector<double> shows = run.Times("ads", {{"unit", "interstitial"}, {"call", "show"}});
  ASSERT_GE(shows.size(), 1u);
  EXPECT_NEAR(shows[0] - start, 59.9, 2 * kFrame);
  EXPECT_GT(shows[0] - start, 59.9);

  std::vector<double> paid = run.Times("ads", {{"unit", "rewarded"}, {"notice", "rewardReceived"}});
  ASSERT_EQ(paid.size(), 1u);
  std::vector<Json> colours = run.Lines("watch", {{"path", reward}});
  ASSERT_GE(colours.size(), 2u);
  const Json& yellow = colours[colours.size() - 2];
  const Json& white = colours.back();
  EXPECT_NEAR(yellow["value"][1].get<double>(), 0.92156863, 1e-6);
  EXPECT_EQ(white["value"], Json::array({1, 1, 1, 1}));
  const Json payout = run.Lines("ads", {{"unit", "rewarded"}, {"notice", "rewardReceived"}})[0];
  EXPECT_EQ(yellow["frame"].get<int>(), payout["frame"].get<int>() + 1);
  EXPECT_NEAR(white["time"].get<double>() - yellow["time"].get<double>(), 2, 2 * kFrame);
}

// Seconds from each load failure of `unit` to its next load call, in order.
std::vector<std::pair<double, double>> Retries(const AdsRun& run, const std::string& unit) {
  std::vector<double> failed = run.Times("ads", {{"unit", unit}, {"notice", "loadFailed"}});
  std::vector<double> loads = run.Times("ads", {{"unit", unit}, {"call", "load"}});
  std::vector<std::pair<double, double>> out;  // (failure time, wait)
  for (size_t k = 0; k < failed.size() && k + 1 < loads.size(); ++k)
    out.push_back({failed[k], std::round(loads[k + 1] - failed[k])});
  return out;
}

TEST(AdsScenario, ANetworkThatFillsNothingIsRetriedWithGrowingWaitsAndTheGamePlaysOn) {
  AdsRun run("--scene Menu", R"({"interstitial": {"fill": 0}, "rewarded": {"fill": 0},
                                "appOpen": {"fill": 0}, "banner": {"fill": 0}})",
             "", 130);
  ASSERT_EQ(run.status(), 0);
  // Interstitial and rewarded retries share one counter: merged in time order.
  std::vector<std::pair<double, double>> retries = Retries(run, "interstitial");
  std::vector<std::pair<double, double>> rewarded = Retries(run, "rewarded");
  retries.insert(retries.end(), rewarded.begin(), rewarded.end());
  std::stable_sort(retries.begin(), retries.end());
  std::vector<double> waits;
  for (const auto& r : retries) waits.push_back(r.second);
  ASSERT_GE(waits.size(), 7u);
  EXPECT_THAT(std::vector<double>(waits.begin(), waits.begin() + 7),
              ElementsAre(2, 4, 8, 16, 32, 64, 64));
  EXPECT_TRUE(run.Lines("error").empty());
  EXPECT_EQ(run.Lines("timescale").size(), 0u);  // nothing ever froze the game
}

TEST(AdsScenario, ARewardedLoadInBetweenResetsTheInterstitialWait) {
  AdsRun run("--scene Menu --development-build 1", R"({"interstitial": {"fill": 0}})",
             "205 click DebugButton\n206 click RewardTestButton\n", 300);
  ASSERT_EQ(run.status(), 0);
  std::vector<std::pair<double, double>> retries = Retries(run, "interstitial");
  std::vector<double> waits;
  for (const auto& r : retries) waits.push_back(r.second);
  // The rewarded ad loads at start and again after the reward test: each resets.
  ASSERT_GE(waits.size(), 10u);
  EXPECT_THAT(std::vector<double>(waits.begin(), waits.begin() + 10),
              ElementsAre(2, 2, 4, 8, 16, 32, 64, 64, 64, 2));
  std::vector<double> rewardedLoaded =
      run.Times("ads", {{"unit", "rewarded"}, {"notice", "loaded"}});
  ASSERT_EQ(rewardedLoaded.size(), 2u);
  EXPECT_GT(rewardedLoaded[1], retries[8].first);
  EXPECT_LT(rewardedLoaded[1], retries[9].first);
}

TEST(AdsScenario, BannerShowsFiveSecondsAfterEachSceneLoadThatLastsThatLong) {
  // Boot, Splash, Menu (10 s real), the shop (24 s), the menu again (32 s).
  AdsRun run("", "{}", "20 click ShopButton\n28 click ExitButton\n", 40);
  ASSERT_EQ(run.status(), 0);
  std::vector<double> scenes;
  for (const Json& s : run.Lines("scene"))
    if (s["name"] != "Boot") scenes.push_back(s["time"]);
  ASSERT_EQ(scenes.size(), 4u);
  // The splash lasts 2 s: its banner step dies with it.
  std::vector<double> expected;
  for (size_t i = 0; i < scenes.size(); ++i)
    if (i + 1 == scenes.size() || scenes[i + 1] - scenes[i] > 5) expected.push_back(scenes[i] + 5);
  std::vector<double> shown = run.Times("ads", {{"unit", "banner"}, {"call", "show"}});
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], expected[i], 2 * kFrame);
  EXPECT_EQ(run.Lines("ads", {{"unit", "banner"}, {"call", "create"}})[0]["position"],
            "bottom-center");
}

}  // namespace
}  // namespace fw::testing
