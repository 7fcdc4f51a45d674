// Scenarios on the built `fennwick` binary, run headless on the test scene:
// determinism of the trace, exit statuses, and what happens before the first scene.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"
#include "test_support/trace_reader.h"

namespace {

namespace fs = std::filesystem;

// Runs the built binary as a child process and judges it from outside, by exit status, captured
// output and the files it leaves. Most tests pass arguments through TestScene, which gives each
// named run its own folder, and then through Run, which builds a shell command and waits for it.
// The trace is read back afterwards from the path that Trace gives for the same name. Quote keeps
// each argument a single shell word whatever it contains. The killed-run test forks by itself,
// since it needs the process id while the binary is still running.
std::string Quote(const std::string& s) {
  std::string q = "'";
  // Nothing can be escaped inside single quotes, so an embedded quote closes the string, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa". The part must not be empty, as an empty string matches at every position.
int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Gives an empty string for a file that cannot be opened. The polling loop of the killed-run test
// relies on this while the trace does not exist yet.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Result {
  // Stays -1 when the command did not end by a normal exit, so it matches none of the statuses the
  // tests expect.
  int status = -1;
  std::string out, err;
};

class RunnerTest : public ::testing::Test {
 protected:
  // Runs the binary with `args` after the common headless ones.
  Result Run(const std::vector<std::string>& args) {
    std::string cmd = Quote(FW_BINARY);
    for (const std::string& a : args) cmd += " " + Quote(a);
    // Each run overwrites these two files, so their contents are copied into the Result before
    // returning. Two runs in one test directory must not overlap.
    fs::path out = dir_.path() / "stdout.txt", err = dir_.path() / "stderr.txt";
    cmd += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
    int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so it has to be decoded first.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(out), ReadFile(err)};
  }
  // The name selects the folder for data and trace, so runs with different names in one test do
  // not see each other's files. The extra arguments go last: the "u5" case below passes a second
  // --trace and expects that one to count.
  std::vector<std::string> TestScene(const std::string& name, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {
        "--headless",        "--assets",   std::string(FW_TEST_FIXTURES) + "/assets", "--scene",
        "TestScene",         "--data-dir", (dir_.path() / name / "data").string(),    "--trace",
        Trace(name).string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Creates the run's folder as a side effect, so the binary finds it when it opens the trace.
  // Calling it again to read the trace is harmless, since an existing folder is not an error.
  fs::path Trace(const std::string& name) {
    fs::create_directories(dir_.path() / name);
    return dir_.path() / name / "trace.jsonl";
  }
  // The parent folder must already exist. The temporary stream closes at the end of its statement,
  // so the text is in the file before a child process starts.
  fs::path WriteFile(const std::string& name, const std::string& text) {
    fs::path p = dir_.path() / name;
    std::ofstream(p) << text;
    return p;
  }

  // One per test, because gtest builds a new fixture object for each TEST_F.
  fw::testing::TempDir dir_;
};

// The two runs differ only in their folder names, so equality also requires that those paths stay
// out of the trace.
TEST_F(RunnerTest, SameRunGivesTheSameTraceByteForByte) {
  for (const char* name : {"a", "b"}) {
    Result r = Run(TestScene(name, {"--seconds", "5", "--watch", "Ticker:TestTicker.ticks"}));
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string a = ReadFile(Trace("a")), b = ReadFile(Trace("b"));
  EXPECT_EQ(a, b);
  // The run did something worth comparing: time, physics contacts and a trigger.
  std::vector<std::string> logs = fw::testing::TracedLogMessages(Trace("a"));
  auto has = [&](const std::string& text) {
    for (const auto& m : logs)
      if (m.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("Ticker: tick 4"));
  EXPECT_TRUE(has("Ground: contact with Box"));
  EXPECT_TRUE(has("Zone: trigger enter Ball"));
  EXPECT_EQ(fw::testing::ReadTrace(Trace("a"), "watch").size(), 5u);  // 0 then 1..4
  // The last line belongs to tick 4, at frame 1 + 4 * 60 = 241. The run goes on to frame 300
  // without tracing anything more, and tick 5 would need frame 301.
  EXPECT_EQ(fw::testing::ReadTrace(Trace("a")).back()["frame"].get<int>(), 241);
}

TEST_F(RunnerTest, SetPrefLinesComeBeforeTheFirstScene) {
  Result r =
      Run(TestScene("p", {"--frames", "1", "--set-pref", "Coins=250", "--set-pref", "Volume=0.5"}));
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = fw::testing::ReadTrace(Trace("p"));
  // Guards the fixed indices below. The two preferences must be the first two lines, in
  // command-line order, with the scene line right after them.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0]["kind"], "pref");
  EXPECT_EQ(lines[0]["key"], "Coins");
  EXPECT_EQ(lines[0]["type"], "int");
  EXPECT_EQ(lines[0]["value"], 250);
  EXPECT_EQ(lines[1]["key"], "Volume");
  EXPECT_EQ(lines[1]["type"], "float");
  EXPECT_EQ(lines[1]["value"], 0.5);
  EXPECT_EQ(lines[2]["kind"], "scene");
  EXPECT_EQ(lines[2]["name"], "TestScene");
  // Written to the store like any other write: saved by the end of the run.
  std::string prefs = ReadFile(dir_.path() / "p" / "data" / "prefs.json");
  EXPECT_NE(prefs.find("Coins"), std::string::npos);
}

TEST_F(RunnerTest, InputScriptRunsUntilItQuits) {
  fs::path script = WriteFile("in.txt",
                              "# taps a missing object, then quits\n"
                              "0.5 tap-object Nobody\n"
                              "1 quit\n");
  Result r = Run(TestScene("s", {"--seconds", "5", "--input", script.string()}));
  // Tapping an object that does not exist is traced and printed as an error, but it does not
  // change the exit status.
  ASSERT_EQ(r.status, 0) << r.err;
  auto errors = fw::testing::ReadTrace(Trace("s"), "error");
  ASSERT_EQ(errors.size(), 1u);
  // Script times are in seconds: 0.5 * 60 is frame 30.
  EXPECT_EQ(errors[0]["frame"], 30);
  EXPECT_NE(r.err.find("Nobody"), std::string::npos);
  for (const auto& line : fw::testing::ReadTrace(Trace("s"))) EXPECT_LE(line["frame"], 59);
  // The quit at 1 s falls on frame 60, which no longer counts, so 59 frames are reported instead
  // of the 300 that --seconds 5 would allow.
  EXPECT_NE(r.out.find("ran 59 frames"), std::string::npos) << r.out;
}

TEST_F(RunnerTest, UsageErrorsExitTwoWithOneLineAndTheUsage) {
  // The first line is valid, so the expected "bad.txt:2" shows that lines are numbered from 1 and
  // that the error points at the right one.
  fs::path script = WriteFile("bad.txt", "1 key a\n2 jump\n");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {TestScene("u1", {"--seconds", "1", "--bogus"}), "fennwick: unknown argument \"--bogus\""},
      {TestScene("u2", {"--seconds", "1", "--input", script.string()}),
       "bad.txt:2: unknown action \"jump\""},
      {TestScene("u3", {"--seconds", "1", "--watch", "Ticker:TestTicker.nothing"}),
       "--watch Ticker:TestTicker.nothing"},
      {TestScene("u4", {"--seconds", "1", "--clock", "2026-13-01T00:00:00"}), "--clock expects"},
      {TestScene("u5", {"--seconds", "1", "--trace", (dir_.path() / "no/such/t").string()}),
       "cannot write the trace file"},
      // Before 1970 the clock's arithmetic left its range without a word.
      {TestScene("u6", {"--seconds", "1", "--clock", "1969-12-31T23:59:59"}), "--clock expects"},
      {TestScene("u7", {"--seconds", "1", "--input", dir_.path().string()}), "not a file"},
      {TestScene("u8", {"--seconds", "1", "--frame-times", (dir_.path() / "no/such/f").string()}),
       "--frame-times: cannot write"},
  };
  for (const Case& c : cases) {
    Result r = Run(c.args);
    // Status 2 is for a command line that cannot be used; failures at run time give 1 in the tests
    // below.
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: fennwick"), std::string::npos) << r.err;
  }
  // A run refused for its --watch must not leave a preference store behind.
  EXPECT_FALSE(fs::exists(dir_.path() / "u3" / "data" / "prefs.json"));
}

// One second from 23:59:58 ends at 23:59:59, so the clock reaches the end of year 9999 without
// needing a fifth digit.
TEST_F(RunnerTest, ClockRunsToTheLastYear) {
  Result r = Run(TestScene("c", {"--seconds", "1", "--clock", "9999-12-31T23:59:58"}));
  EXPECT_EQ(r.status, 0) << r.err;
}

// A full disk must not pass for a good run: one error line when the write
// fails, the run goes on, and the exit status says so.
TEST_F(RunnerTest, OutputThatCannotBeWrittenFailsTheRun) {
  // Spelled out instead of using TestScene, so that --trace appears once. On Linux, /dev/full
  // opens normally but fails each write as if no space were left.
  std::vector<std::string> toFullDisk = {"--headless",
                                         "--assets",
                                         std::string(FW_TEST_FIXTURES) + "/assets",
                                         "--scene",
                                         "TestScene",
                                         "--data-dir",
                                         (dir_.path() / "f").string(),
                                         "--seconds",
                                         "2",
                                         "--trace",
                                         "/dev/full"};
  Result r = Run(toFullDisk);
  EXPECT_EQ(r.status, 1);
  // Exactly one message, although the run continues for all of its 2 * 60 = 120 frames after the
  // write fails.
  EXPECT_EQ(CountOf(r.err, "cannot write the trace file /dev/full"), 1) << r.err;
  EXPECT_NE(r.out.find("ran 120 frames"), std::string::npos) << r.out;

  // The shipped assets: screenshots need their fonts.
  r = Run({"--headless", "--data-dir", (dir_.path() / "shot").string(), "--seconds", "1",
           "--screenshot", "0.5", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(CountOf(r.err, "cannot write screenshot /dev/full"), 1) << r.err;

  r = Run(TestScene("ft", {"--seconds", "1", "--frame-times", "/dev/full"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(CountOf(r.err, "cannot write frame times to /dev/full"), 1) << r.err;
}

// One row a frame, numbered as the trace numbers frames, its parts within its total.
TEST_F(RunnerTest, FrameTimesHaveOneRowAFrame) {
  fs::path csv = dir_.path() / "times.csv";
  Result r = Run(TestScene("t", {"--seconds", "1", "--frame-times", csv.string()}));
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(csv);
  std::string line;
  // Takes the header off the stream, so the loop below counts data rows only.
  std::getline(in, line);
  EXPECT_EQ(line, "frame,total_ms,sim_ms,ui_ms,draw_ms");
  int rows = 0;
  for (; std::getline(in, line); ++rows) {
    int frame = 0;
    double total = -1, sim = -1, ui = -1, draw = -1;
    // sscanf returns the number of converted fields, so anything but 5 means a malformed row. It
    // must stop the test, since the checks below would otherwise read the initial values.
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%lf,%lf", &frame, &total, &sim, &ui, &draw), 5)
        << line;
    EXPECT_EQ(frame, rows + 1) << line;
    EXPECT_GE(std::min({sim, ui, draw}), 0) << line;
    // The unit is milliseconds, so rounding to microseconds moves each of the four numbers by up
    // to 0.0005. Together that is 0.002, the most by which the parts can seem to exceed the total.
    EXPECT_GE(total + 0.002, sim + ui + draw) << line;  // rounded to microseconds
  }
  EXPECT_EQ(rows, 60);
}

// The trace reaches the file frame by frame: a run killed in the middle keeps
// whole lines up to its last frame.
TEST_F(RunnerTest, KilledRunKeepsItsTraceUpToItsLastFrame) {
  // 100000 s is six million frames, meant to outlast the polling below so that the kill arrives in
  // the middle of the run.
  std::vector<std::string> args = TestScene("k", {"--seconds", "100000"});
  fs::path trace = Trace("k");
  // Run cannot be used here: it returns only after the command has ended and gives no process id
  // to kill.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // execv wants a null-terminated array of mutable pointers. They point into the child's own
    // copy of args, which stays alive until the program is replaced.
    std::vector<char*> argv = {const_cast<char*>(FW_BINARY)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Keeps the child's output out of the test's own. The _exit is reached only if execv fails,
    // and it skips the exit handlers and stdio buffers inherited from the test process.
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(FW_BINARY, argv.data());
    ::_exit(127);
  }
  // Until ten ticks (ten seconds of game time) are on disk, at most a minute.
  for (int i = 0; i < 6000 && CountOf(ReadFile(trace), "Ticker: tick") < 10; ++i) ::usleep(10000);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A failed execv or a run that finished early ends by a normal exit, and the checks below would
  // then prove nothing about being killed.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";

  // Read again only after waitpid, when the process is gone and the file can no longer grow.
  std::string text = ReadFile(trace);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "a line was cut";
  std::istringstream lines(text);
  int ticks = 0, lastFrame = 0;
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json j = nlohmann::json::parse(line);  // every line whole
    // Several lines may share a frame, so the numbers must not decrease but need not rise.
    EXPECT_GE(j["frame"].get<int>(), lastFrame);
    lastFrame = j["frame"];
    ticks += line.find("Ticker: tick") != std::string::npos;
  }
  EXPECT_GE(ticks, 10);
}

// One scene has no file; the other is well-formed JSON whose object name is a number. The command
// line itself is valid in both cases, so the status is 1, not 2.
TEST_F(RunnerTest, MissingOrBrokenFirstSceneExitsOne) {
  fs::path assets = dir_.path() / "assets";
  fs::create_directories(assets / "scenes");
  WriteFile("assets/scenes/Broken.json", "{\"objects\": [{\"name\": 3}]}");
  for (const char* scene : {"Nowhere", "Broken"}) {
    Result r = Run({"--headless", "--assets", assets.string(), "--scene", scene, "--data-dir",
                    (dir_.path() / "data").string(), "--seconds", "1"});
    EXPECT_EQ(r.status, 1) << scene;
    EXPECT_NE(r.err.find("cannot load the first scene"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(scene), std::string::npos) << r.err;
  }
}

// The shipped boot scene on to the menu: its ad manager logs three lines at
// creation in a development build and nothing at all in a release build.
TEST_F(RunnerTest, ReleaseBuildRunPrintsAndTracesNoLogLine) {
  // Neither --scene nor --assets is passed, so both runs use the default boot scene and assets and
  // differ only in the build flag and their folders.
  std::map<std::string, Result> runs;
  for (const char* development : {"0", "1"}) {
    std::string name = std::string("dev") + development;
    runs[name] =
        Run({"--headless", "--seconds", "8", "--development-build", development, "--data-dir",
             (dir_.path() / name / "data").string(), "--trace", Trace(name).string()});
    ASSERT_EQ(runs[name].status, 0) << runs[name].err;
  }
  EXPECT_TRUE(fw::testing::ReadTrace(Trace("dev0"), "log").empty());
  for (const char* level : {"warning: ", "error: "})
    EXPECT_EQ(runs["dev0"].err.find(level), std::string::npos) << runs["dev0"].err;
  EXPECT_EQ(runs["dev0"].out.find("Base Ads Manager"), std::string::npos) << runs["dev0"].out;
  // Shows that the release run really got as far as the menu, so the empty log is not the result
  // of stopping early.
  EXPECT_EQ(fw::testing::ReadTrace(Trace("dev0"), "scene").back()["name"], "Menu");
  std::vector<std::string> development = fw::testing::TracedLogMessages(Trace("dev1"));
  // The development run is the counterpart: the same scenes do log here, which gives the silence
  // of the release run its meaning. The size check protects index 2.
  ASSERT_GE(development.size(), 3u);
  EXPECT_EQ(development[2], "Base Ads Manager Init Success!");
}

// Help that was asked for goes to standard output with status 0, while a usage error prints the
// usage on standard error with status 2.
TEST_F(RunnerTest, HelpPrintsTheUsage) {
  Result r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--set-pref KEY=VALUE"), std::string::npos);
}

}  // namespace
