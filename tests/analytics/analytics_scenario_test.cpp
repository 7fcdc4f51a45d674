// A whole launch in the fennwick binary, read back from analytics.db with the
// sqlite3 tool as a tester would (the README's query): boot, the menu, level 0
// won, back to the menu, a pause and a resume, then the end of the run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"

namespace fw::testing {
namespace {

// Level 0's winning script, moved to the frame in which this path opens the game (541).
std::string ShiftedWin() {
  std::ifstream in(std::string(FW_TEST_FIXTURES) + "/wins/level_00.txt");
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    double at = 0;
    std::string rest;
    words >> at;
    std::getline(words, rest);
    out += std::to_string(at + 541 / 60.0) + rest + "\n";
  }
  return out;
}

std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    out.push_back(line);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

TEST(AnalyticsScenario, APlayThroughLeavesItsSessionsAndStartAndPlaytimeReportsInTheDatabase) {
  TempDir dir;
  std::string data = (dir.path() / "data").string();
  std::ofstream(dir.path() / "input.txt")
      << "8 click PlayButton\n9 tap-object 0\n"
      << ShiftedWin() << "19.5 click MenuButton\n21 pause\n23 resume\n";
  std::string run = std::string(FW_BINARY) + " --headless --seconds 25 --data-dir '" + data +
                    "' --input '" + (dir.path() / "input.txt").string() + "' --trace '" +
                    (dir.path() / "trace.jsonl").string() + "' >/dev/null 2>&1";
  int rc = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << run;
  std::ifstream trace(dir.path() / "trace.jsonl");
  std::string all((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  ASSERT_NE(all.find(R"("name":"GameWin")"), std::string::npos) << "the level was not won";

  std::string sqlite = "sqlite3 '" + data + "/analytics.db' ";
  // Paused at 21 s of real time (game time 1/60 s behind: the first frame has no delta),
  // resumed at 23 s, ended at 25 s. The wall clock goes on while paused; game time stands,
  // but for the 1/3 s cap of the first frame's delta after the resume.
  EXPECT_EQ(Lines(sqlite + "\"SELECT id, round(started_game, 2), round(ended_game, 2), "
                           "round(ended_wall - started_wall, 2) FROM sessions\""),
            (std::vector<std::string>{"1|0.0|20.98|20.98", "2|20.98|23.32|2.02"}));
  EXPECT_EQ(Lines(sqlite + "\"SELECT session_id, event_id, value FROM events "
                           "WHERE category = 'design' ORDER BY id\""),
            (std::vector<std::string>{"1|Wi-Fi|", "1|TimeStamp|1767268864.0", "1|Playtime|20.0",
                                      "2|Playtime|23.0"}));
}

}  // namespace
}  // namespace fw::testing
