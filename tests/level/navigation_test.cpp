// The shipped screens end to end, on the built binary run headless from the
// boot scene with an input script: boot, splash, menu (the sound button off and
// on again), level map, game, and on through a win to the next level.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <array>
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
  std::vector<int> levels;                              // stored progress
  std::vector<int> mutes;
  std::vector<double> clicks;  // game time of each button sound
  std::vector<std::string> errors;
};

Path RunHeadless(const std::string& script, const std::string& moreArgs, int seconds = 10) {
  fw::testing::TempDir dir;
  std::filesystem::path input = dir.path() / "script.txt", trace = dir.path() / "trace.jsonl";
  std::ofstream(input) << script;
  std::string cmd = std::string(FW_BINARY) + " --headless --seconds " + std::to_string(seconds) +
                    " --data-dir '" + (dir.path() / "data").string() + "' --trace '" +
                    trace.string() + "' --input '" + input.string() + "' " + moreArgs +
                    " >/dev/null 2>&1";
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
    } else if (kind == "pref" && line["key"] == "Level") {
      p.levels.push_back(line["value"]);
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
  // Muting clicks first; un-muting is silent; the play button and the level tile click.
  EXPECT_EQ(p.mutes, (std::vector<int>{1, 0}));
  ASSERT_EQ(p.clicks.size(), 3u);
  EXPECT_NEAR(p.clicks[0], 7.5, 0.05);
  EXPECT_NEAR(p.clicks[1], 8, 0.05);
  EXPECT_NEAR(p.clicks[2], 9, 0.05);
  // Opening the map resets the selection; the tap on button 0 stores it, in the map.
  EXPECT_EQ(p.selections,
            (std::vector<std::pair<std::string, int>>{{"LevelSelector", 0}, {"LevelSelector", 0}}));
  EXPECT_EQ(p.errors, std::vector<std::string>{});
}

// The RGB of pixel (x, y), origin top-left, of a PNG screenshot.
std::array<int, 3> PixelOf(const std::filesystem::path& png, int x, int y) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  if (!px || x >= w || y >= h) {
    stbi_image_free(px);
    ADD_FAILURE() << "cannot read " << png;
    return {};
  }
  const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
  std::array<int, 3> rgb{p[0], p[1], p[2]};
  stbi_image_free(px);
  return rgb;
}

TEST(Navigation, ScriptPlaysTheWholeWayFromBootToTheNextLevel) {
  // Level 0's winning script (tests/fixtures/wins/level_00.txt), 541 frames
  // later: the frame in which this path opens the game.
  std::string script =
      "8 click PlayButton\n9 tap-object 0\n"
      "14.0166 down ActionButton\n14.2166 up ActionButton\n"
      "14.6166 down ActionButton\n15.1166 up ActionButton\n"
      "19.5 click NextButton\n";
  fw::testing::TempDir shots;
  std::string args;
  const std::pair<double, const char*> screens[] = {{2, "boot"},  {6, "splash"}, {7.5, "menu"},
                                                    {8.5, "map"}, {12, "game"},  {19, "win"},
                                                    {21, "next"}};
  for (auto [at, name] : screens)
    args += " --screenshot " + std::to_string(at) + " '" + (shots.path() / name).string() + ".png'";
  Path p = RunHeadless(script, args, 22);
  EXPECT_EQ(p.scenes, (std::vector<std::string>{"Boot", "Splash", "Menu", "LevelSelector", "Game",
                                                "GameWin", "Game"}));
  EXPECT_EQ(p.levels, std::vector<int>{1});
  ASSERT_FALSE(p.selections.empty());
  EXPECT_EQ(p.selections.back(), (std::pair<std::string, int>{"Game", 1}));
  EXPECT_EQ(p.errors, std::vector<std::string>{});
  // Every screen was drawn; the win screen's next button (centred at canvas
  // height 512 of 1280, primary #ffb020) shows beside its caption.
  for (auto [at, name] : screens)
    EXPECT_TRUE(std::filesystem::exists(shots.path() / (std::string(name) + ".png"))) << name;
  std::array<int, 3> next = PixelOf(shots.path() / "win.png", 360 + 150, 1280 - 512);
  EXPECT_NEAR(next[0], 0xff, 8);
  EXPECT_NEAR(next[1], 0xb0, 8);
  EXPECT_NEAR(next[2], 0x20, 8);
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
