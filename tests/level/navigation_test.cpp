// The shipped screens end to end, on the built binary run headless from the
// boot scene with an input script: boot, splash, menu (the sound button off and
// on again), level map, game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"
#include "test_support/trace_reader.h"

namespace {

// What a run's trace shows of the way through the screens.
struct Path {
  std::vector<std::string> scenes;
  double splashAt = 0;
  std::vector<std::pair<std::string, int>> selections;  // the open scene when stored, the value
  std::vector<int> mutes;
  std::vector<double> clicks;  // game time of each button sound
  std::vector<std::string> errors;
};

Path RunHeadless(const std::string& script, const std::string& moreArgs) {
  fw::testing::TempDir dir;
  std::filesystem::path input = dir.path() / "script.txt", trace = dir.path() / "trace.jsonl";
  std::ofstream(input) << script;
  std::string cmd = std::string(FW_BINARY) + " --headless --seconds 10 --data-dir '" +
                    (dir.path() / "data").string() + "' --trace '" + trace.string() +
                    "' --input '" + input.string() + "' " + moreArgs + " >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
  Path p;
  for (const nlohmann::json& line : fw::testing::ReadTrace(trace)) {
    std::string kind = line["kind"];
    if (kind == "scene") {
      p.scenes.push_back(line["name"]);
      if (line["name"] == "Splash") p.splashAt = line["time"];
    } else if (kind == "pref" && line["key"] == "SelectedLevel") {
      p.selections.push_back({p.scenes.back(), line["value"]});
    } else if (kind == "pref" && line["key"] == "MutePreference") {
      p.mutes.push_back(line["value"]);
    } else if (kind == "sound" && line.value("slot", "") == "button") {
      p.clicks.push_back(line["time"]);
    } else if (kind == "error") {
      p.errors.push_back(line.dump());
    }
  }
  return p;
}

TEST(Navigation, ScriptGoesFromBootThroughTheMenuAndTheMapIntoTheGame) {
  Path p = RunHeadless(
      "7.5 click SoundButton\n7.7 click SoundButton\n8 click PlayButton\n9 tap-object 0\n", "");
  EXPECT_EQ(p.scenes,
            (std::vector<std::string>{"Boot", "Splash", "Menu", "LevelSelector", "Game"}));
  EXPECT_NEAR(p.splashAt, 5, 0.05);  // the shipped protection time
  // Muting clicks first; un-muting is silent; the play button clicks.
  EXPECT_EQ(p.mutes, (std::vector<int>{1, 0}));
  ASSERT_EQ(p.clicks.size(), 2u);
  EXPECT_NEAR(p.clicks[0], 7.5, 0.05);
  EXPECT_NEAR(p.clicks[1], 8, 0.05);
  // Opening the map resets the selection; the tap on button 0 stores it, in the map.
  EXPECT_EQ(p.selections,
            (std::vector<std::pair<std::string, int>>{{"LevelSelector", 0}, {"LevelSelector", 0}}));
  EXPECT_EQ(p.errors, std::vector<std::string>{});
}

TEST(Navigation, StoredProgressUnlocksTheLevelThatTheTapOpens) {
  std::string script = "8 click PlayButton\n9 tap-object 5\n9.5 tap-object 2\n";
  Path p = RunHeadless(script, "--set-pref Level=3");
  EXPECT_EQ(p.scenes.back(), "Game");
  // Level 5 is locked and stores nothing; level 2 is stored and opened.
  EXPECT_EQ(p.selections,
            (std::vector<std::pair<std::string, int>>{{"LevelSelector", 0}, {"LevelSelector", 2}}));
  EXPECT_EQ(p.errors, std::vector<std::string>{});
}

}  // namespace
