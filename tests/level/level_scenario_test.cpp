// A level played in the fennwick binary from its trace: the win of a winning
// script and of one through the level's pickups, the order of events of a
// crash up to the lose screen and its restart button, and the action button's
// dead first four seconds.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "level/level_run.h"

namespace fw::testing {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(FW_TEST_FIXTURES) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A tuck held too long over-rotates the flip: the figure lands on its front.
constexpr const char* kCrash =
    "5.0 down ActionButton\n5.3 up ActionButton\n5.55 down ActionButton\n6.35 up ActionButton\n";

TEST(LevelScenarioTest, WinningScriptStoresProgressAndOpensTheWinScene) {
  LevelRun run(0, Fixture("wins/level_00.txt"), 16);
  ASSERT_EQ(run.status(), 0);
  std::vector<nlohmann::json> samples = run.Logs("Land In read Zone");
  ASSERT_EQ(samples.size(), 2u);
  double spacing = samples[1]["time"].get<double>() - samples[0]["time"].get<double>();
  EXPECT_GT(spacing, 2 - 1e-6);  // more than 2 s in the zone's float clock
  EXPECT_LT(spacing, 2.1);
  // "Stars" and "SelectedLevel" with the second sample, "Level" one second later, then the scene.
  std::vector<nlohmann::json> stars = run.Prefs("Stars"), selected = run.Prefs("SelectedLevel");
  ASSERT_EQ(stars.size(), 2u);      // 0 at the start, the count on the win
  EXPECT_EQ(stars[1]["value"], 2);  // this attempt flies through both pickups
  EXPECT_EQ(stars[1]["frame"], samples[1]["frame"]);
  ASSERT_EQ(selected.size(), 2u);  // --set-pref, then the win
  EXPECT_EQ(selected[1]["value"], 1);
  EXPECT_EQ(selected[1]["frame"], samples[1]["frame"]);
  std::vector<nlohmann::json> level = run.Prefs("Level");
  ASSERT_EQ(level.size(), 1u);
  EXPECT_EQ(level[0]["value"], 1);
  EXPECT_NEAR(level[0]["time"].get<double>() - samples[1]["time"].get<double>(), 1, 0.02);
  std::vector<nlohmann::json> scenes = run.Lines("scene", "name", "GameWin");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["frame"], level[0]["frame"].get<int>() + 1);
  EXPECT_TRUE(run.Lines("error").empty());
}

TEST(LevelScenarioTest, AWinThroughThePickupsPaysAndTheWinScreenRevealsItsStars) {
  const char* reveal = "StarReveal:starFxController.currentEa";
  LevelRun run(0, Fixture("pickups/level_00.txt"), 14, {"--watch", reveal});
  ASSERT_TRUE(run.Won());
  // The coin pickup pays 10 with its sound; the star pickup pays nothing.
  std::vector<nlohmann::json> coins = run.Prefs("Fennwick_COINS");
  ASSERT_EQ(coins.size(), 1u);
  EXPECT_EQ(coins[0]["value"], 10);
  EXPECT_EQ(run.Lines("sound", "clip", "audio/coin.wav").size(), 1u);
  EXPECT_EQ(run.Lines("sound", "clip", "audio/star.wav").size(), 1u);
  std::vector<nlohmann::json> stars = run.Prefs("Stars");
  ASSERT_EQ(stars.size(), 2u);
  EXPECT_EQ(stars[1]["value"], 2);
  // The win screen counts the two stars up one by one, then ends its reveal.
  int opened = run.IndexOf("scene", "name", "GameWin");
  ASSERT_GE(opened, 0);
  std::vector<int> counts;
  for (size_t i = static_cast<size_t>(opened); i < run.trace().size(); ++i)
    if (run.trace()[i]["kind"] == "watch" && run.trace()[i]["path"] == reveal)
      counts.push_back(run.trace()[i]["value"]);
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_TRUE(run.Lines("error").empty());
}

TEST(LevelScenarioTest, CrashRunsItsStepsInOrderUpToTheLoseScreen) {
  std::string script = std::string(kCrash) + "14.0 click RestartButton\n";
  LevelRun run(0, script, 15);
  ASSERT_EQ(run.status(), 0);
  int stop = run.IndexOf("music", "action", "stop");
  ASSERT_GE(stop, 0) << "no crash";
  int wasted = run.IndexOf("sound", "slot", "Wasted", stop);
  int slow = run.IndexOf("timescale", "value", 0.5, wasted);
  int normal = run.IndexOf("timescale", "value", 1.0, slow);
  int over = run.IndexOf("log", "message", "GameOVer", normal);
  ASSERT_GT(wasted, stop);
  ASSERT_GT(slow, wasted);
  ASSERT_GT(normal, slow);
  ASSERT_GT(over, normal);
  const auto& t = run.trace();
  EXPECT_EQ(t[stop]["frame"], t[slow]["frame"]);  // all in the frame of the crash
  EXPECT_NEAR(t[normal]["time"].get<double>() - t[slow]["time"].get<double>(), 1.5, 0.02);
  EXPECT_NEAR(t[normal]["real"].get<double>() - t[slow]["real"].get<double>(), 3.0, 0.04);
  EXPECT_EQ(t[over]["frame"], t[normal]["frame"]);
  // The lose screen is up: its restart button plays the click and reloads the level.
  EXPECT_EQ(run.Lines("sound", "slot", "button").size(), 1u);
  EXPECT_EQ(run.Lines("scene", "name", "Game").size(), 2u);
  EXPECT_TRUE(run.Prefs("Level").empty());
  EXPECT_TRUE(run.Lines("error").empty());
}

TEST(LevelScenarioTest, PressesInTheFirstFourSecondsAreDropped) {
  LevelRun run(0, "3.9 down ActionButton\n3.95 up ActionButton\n4.2 down ActionButton\n", 5,
               {"--watch", "Player:PlayerBF.squatting"});
  std::vector<nlohmann::json> squats = run.Lines("watch", "value", true);
  ASSERT_EQ(squats.size(), 1u);
  EXPECT_NEAR(squats[0]["real"].get<double>(), 4.2, 0.03);
}

// Press and release inside one physics step: the squat and the take-off run in
// that step, and the extension follows 0.15 s later.
TEST(LevelScenarioTest, QuickTapSquatsAndTakesOffInOneStep) {
  LevelRun run(0, "5.0 down ActionButton\n5.0 up ActionButton\n", 6,
               {"--watch", "Player:PlayerBF.squatting", "--watch", "Player:PlayerBF.jumping"});
  int squat = run.IndexOf("watch", "value", true);
  ASSERT_GE(squat, 0);
  const auto& t = run.trace();
  EXPECT_EQ(t[squat]["path"], "Player:PlayerBF.squatting");
  int jump = run.IndexOf("watch", "value", true, squat + 1);
  ASSERT_GE(jump, 0);
  EXPECT_EQ(t[jump]["path"], "Player:PlayerBF.jumping");
  EXPECT_NEAR(t[jump]["time"].get<double>() - t[squat]["time"].get<double>(), 0.15, 0.02);
}

}  // namespace
}  // namespace fw::testing
