// Instant replay in the fennwick binary on the shipped levels: REPLAY plays the
// last attempt back to the same outcome on the same frame of its level, storing
// and paying nothing, and --save-replay writes a script that does the same in a
// fresh run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "level/level_run.h"

namespace fw::testing {
namespace {

// How an attempt ended, counted in frames from its level's start (the frame
// the level's music starts in).
struct Outcome {
  std::string how;  // "won", "lost" or "" (undecided)
  int frames = -1;
  bool operator==(const Outcome&) const = default;
};
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << '"' << o.how << "\" after " << o.frames << " frames";
}

// The outcome of the level started at trace line `start` (a "Game" music line).
Outcome OutcomeFrom(const LevelRun& run, int start) {
  const auto& t = run.trace();
  int first = t[static_cast<size_t>(start)]["frame"];
  for (size_t i = static_cast<size_t>(start) + 1; i < t.size(); ++i) {
    if (t[i]["kind"] == "scene" && t[i]["name"] == "GameWin")
      return {"won", static_cast<int>(t[i]["frame"]) - first};
    if (t[i]["kind"] == "log" && t[i]["message"] == "GameOVer")
      return {"lost", static_cast<int>(t[i]["frame"]) - first};
  }
  return {};
}

// Trace indices of the level starts, in order.
std::vector<int> LevelStarts(const LevelRun& run) {
  std::vector<int> out;
  for (int i = 0; (i = run.IndexOf("music", "clip", "audio/Game.wav", i)) >= 0; ++i)
    if (run.trace()[static_cast<size_t>(i)]["action"] == "play") out.push_back(i);
  return out;
}

std::string Fixture(const std::string& path) {
  std::ifstream in(std::string(FW_TEST_FIXTURES) + "/" + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Preference writes from trace line `from` on.
int PrefWritesFrom(const LevelRun& run, int from) {
  int n = 0;
  for (size_t i = static_cast<size_t>(from); i < run.trace().size(); ++i)
    n += run.trace()[i]["kind"] == "pref";
  return n;
}

TEST(ReplayTest, ReplayEndsTheWayTheAttemptDidOnTheSameFrameAndStoresNothing) {
  struct Case {
    const char* name;
    std::string attempt;
    double replayAt;
    const char* outcome;
  } cases[] = {
      // Through both pickups to a win; REPLAY on the win screen.
      {"a win", Fixture("pickups/level_00.txt"), 12, "won"},
      // Too short a squat to land; REPLAY on the lose screen.
      {"a crash", "5.0 down ActionButton\n5.2 up ActionButton\n", 12, "lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelRun run(0, c.attempt + std::to_string(c.replayAt) + " click ReplayButton\n",
                 c.replayAt + 10);
    std::vector<int> starts = LevelStarts(run);
    ASSERT_EQ(starts.size(), 2u);
    Outcome attempt = OutcomeFrom(run, starts[0]);
    EXPECT_EQ(attempt.how, c.outcome);
    EXPECT_EQ(OutcomeFrom(run, starts[1]), attempt);
    EXPECT_EQ(PrefWritesFrom(run, starts[1]), 0) << "no coins, stars or progress";
  }
}

TEST(ReplayTest, ASavedReplayPlaysBackInAFreshRun) {
  TempDir dir;
  std::filesystem::path saved = dir.path() / "replay.txt";
  LevelRun attempt(0, Fixture("pickups/level_00.txt"), 12, {"--save-replay", saved.string()});
  std::ifstream in(saved);
  std::string comment;
  std::getline(in, comment);
  EXPECT_EQ(comment.rfind("# replay of level 0: ", 0), 0u) << comment;
  std::stringstream rest;
  rest << in.rdbuf();

  LevelRun again(0, rest.str(), 12);
  Outcome first = OutcomeFrom(attempt, LevelStarts(attempt).at(0));
  EXPECT_EQ(first.how, "won");
  EXPECT_EQ(OutcomeFrom(again, LevelStarts(again).at(0)), first);

  // No attempt at all: no file, and the run still succeeds.
  std::filesystem::path none = dir.path() / "none.txt";
  LevelRun idle(0, "", 2, {"--save-replay", none.string()});
  EXPECT_EQ(idle.status(), 0);
  EXPECT_FALSE(std::filesystem::exists(none));
}

}  // namespace
}  // namespace fw::testing
