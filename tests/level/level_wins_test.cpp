// Every level of the shipped "Game" scene can be won, the gainer figure's
// levels among them: its winning script from the level lab
// (tests/fixtures/wins/level_NN.txt) replays to the win scene in the fennwick
// binary, and holding the squat forever wins none of them: the squatting
// figure rocks back on its heels, its thighs reaching over the zone's near edge,
// and only the shins and feet are what the zone looks for.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "level/level_run.h"

namespace fw::testing {
namespace {

int LevelCount() {
  std::ifstream in(std::string(FW_SOURCE_ASSETS) + "/scenes/Game.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  for (const auto& object : scene["objects"])
    for (const auto& c : object.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "GameManager") return static_cast<int>(c["Level"].size());
  return 0;
}

std::string ReadFixture(int level) {
  std::filesystem::path file =
      std::string(FW_TEST_FIXTURES) + fmt::format("/wins/level_{:02}.txt", level);
  std::ifstream in(file);
  if (!in) return "";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LevelWinsTest, EveryLevelHasAWinningScriptThatWins) {
  int levels = LevelCount();
  ASSERT_GE(levels, 12);
  int gainerLevels = 0;
  for (int level = 0; level < levels; ++level) {
    SCOPED_TRACE(fmt::format("level {}", level));
    std::string script = ReadFixture(level);
    ASSERT_FALSE(script.empty()) << "no fixture for the level";
    LevelRun run(level, script, 16, {"--watch", "Player:Flips.gainer"});
    EXPECT_EQ(run.status(), 0);
    EXPECT_TRUE(run.Won());
    std::vector<nlohmann::json> flip = run.Lines("watch", "path", "Player:Flips.gainer");
    gainerLevels += !flip.empty() && flip[0]["value"] == true;
    EXPECT_EQ(run.Logs("Land In read Zone").size(), 2u);
    ASSERT_EQ(run.Prefs("Level").size(), 1u);
    EXPECT_EQ(run.Prefs("Level")[0]["value"], level + 1);
  }
  EXPECT_GE(gainerLevels, 2) << "levels played, and won, by the gainer figure";
}

TEST(LevelWinsTest, HoldingTheSquatWinsNoLevel) {
  int levels = LevelCount();
  for (int level = 0; level < levels; ++level) {
    SCOPED_TRACE(fmt::format("level {}", level));
    LevelRun run(level, "5.0 down ActionButton\n", 12);
    EXPECT_FALSE(run.Won());
  }
}

}  // namespace
}  // namespace fw::testing
