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

TEST(Navigation, ScriptGoesFromBootThroughTheMenuAndTheMapIntoTheGame) {
  fw::testing::TempDir dir;
  std::filesystem::path script = dir.path() / "script.txt", trace = dir.path() / "trace.jsonl";
  std::ofstream(script) << "7.5 click SoundButton\n7.7 click SoundButton\n"
                        << "8 click PlayButton\n9 tap-object 0\n";
  std::string cmd = std::string(FW_BINARY) + " --headless --seconds 10 --data-dir '" +
                    (dir.path() / "data").string() + "' --trace '" + trace.string() +
                    "' --input '" + script.string() + "' >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;

  std::vector<std::string> scenes;
  std::vector<std::pair<std::string, int>> selections;  // the scene open when stored, the value
  std::vector<int> mutes;
  std::vector<double> clicks;  // game time of each button sound
  std::vector<std::string> errors;
  double splashAt = 0;
  for (const nlohmann::json& line : fw::testing::ReadTrace(trace)) {
    std::string kind = line["kind"];
    if (kind == "scene") {
      scenes.push_back(line["name"]);
      if (line["name"] == "Splash") splashAt = line["time"];
    } else if (kind == "pref" && line["key"] == "SelectedLevel") {
      selections.push_back({scenes.back(), line["value"]});
    } else if (kind == "pref" && line["key"] == "MutePreference") {
      mutes.push_back(line["value"]);
    } else if (kind == "sound" && line.value("slot", "") == "button") {
      clicks.push_back(line["time"]);
    } else if (kind == "error") {
      errors.push_back(line.dump());
    }
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "Splash", "Menu", "LevelSelector", "Game"}));
  EXPECT_NEAR(splashAt, 5, 0.05);  // the shipped protection time
  // Opening the map resets the selection; the tap on button 0 stores it, in the map.
  EXPECT_EQ(selections,
            (std::vector<std::pair<std::string, int>>{{"LevelSelector", 0}, {"LevelSelector", 0}}));
  // Muting clicks first; un-muting is silent; the play button clicks.
  EXPECT_EQ(mutes, (std::vector<int>{1, 0}));
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_NEAR(clicks[0], 7.5, 0.05);
  EXPECT_NEAR(clicks[1], 8, 0.05);
  EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace
