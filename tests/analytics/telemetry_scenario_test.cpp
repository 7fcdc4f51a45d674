// Whole headless runs of the shipped game with the real JVM: the telemetry
// file a launch leaves, an empty Java class path, and no Java at all. Each run
// is its own process, since a process starts at most one JVM.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"
#include "test_support/trace_reader.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Starts the game binary through the shell in a temporary directory, then judges the run by the
// files it leaves. Run() writes the input script, waits for the process to end and loads its
// trace; Lines(), Logged() and ReachedMenu() search that trace, so they mean nothing before a run.
// The telemetry file is read straight from the data directory. The tests differ mainly in the
// environment given to the process: a normal Java set-up, a class path without classes, or a JVM
// library that does not exist.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The app secret the shipped Boot scene configures.
std::string ShippedSecret() {
  json boot = json::parse(ReadFile(fs::path(FW_SOURCE_ASSETS) / "scenes/Boot.json"));
  for (const json& o : boot["objects"])
    for (const json& c : o.value("components", json::array()))
      if (c["type"] == "VexoGAManager") return c["appSecret"];
  // Empty stands for "no such component"; the caller asserts against it before searching for the
  // secret.
  return "";
}

class TelemetryScenarioTest : public ::testing::Test {
 protected:
  // Runs the game headless from Boot for `seconds`, `env` prefixed to the command.
  int Run(const std::string& env, double seconds, const std::string& script = "",
          const std::string& flags = "") {
    std::ofstream(dir_.path() / "input.txt") << script;
    // The environment goes in front of the binary, so it holds for this process alone. Output and
    // errors share one file, which a failed assertion can print.
    std::string cmd = env + " " + FW_BINARY + " --headless --seconds " + std::to_string(seconds) +
                      " --data-dir " + Path("data") + " --trace " + Path("trace.jsonl") +
                      " --input " + Path("input.txt") + " " + flags + " >" + Path("out.txt") +
                      " 2>&1 </dev/null";
    int rc = std::system(cmd.c_str());
    trace_ = fw::testing::ReadTrace(dir_.path() / "trace.jsonl");
    // A process ended by a signal has no exit status. It gives -1, which no caller takes for
    // success.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // Quoted for the shell command. Code that opens files itself uses dir_ or TelemetryFile(), where
  // the quotes would become part of the name.
  std::string Path(const char* name) const { return "'" + (dir_.path() / name).string() + "'"; }
  fs::path TelemetryFile() const { return dir_.path() / "data" / "telemetry.jsonl"; }
  // Keeps the order of the trace.
  std::vector<json> Lines(const std::string& kind) const {
    std::vector<json> out;
    for (const json& l : trace_)
      if (l["kind"] == kind) out.push_back(l);
    return out;
  }
  // The whole message must match, not a part of it.
  bool Logged(const std::string& message) const {
    for (const json& l : Lines("log"))
      if (l["message"] == message) return true;
    return false;
  }
  bool ReachedMenu() const {
    for (const json& l : Lines("scene"))
      if (l["name"] == "Menu") return true;
    return false;
  }

  fw::testing::TempDir dir_;
  // Belongs to the last Run(), which replaces it.
  std::vector<json> trace_;
};

TEST_F(TelemetryScenarioTest, ALaunchLeavesItsStartThenItsQuitMessage) {
  // Paused from 20 s to 50 s: the wall clock, and so the time online, runs on.
  // The end of the run at 75 s is the quit.
  ASSERT_EQ(Run("", 75, "20 pause\n50 resume\n", "--clock 2026-07-01T09:30:00 --tz Europe/Berlin"),
            0)
      << ReadFile(dir_.path() / "out.txt");
  // Seconds from the local epoch (01:00 on 1 January 1970 in Berlin) to the clock.
  const std::int64_t start = 1782894600;
  auto text = [](const char* key, const char* value) {
    return json{{"key", key}, {"type", "String"}, {"value", value}};
  };
  // Carries the Java type name next to the value, so an int sent where a long is expected fails
  // the comparison even if the numbers agree.
  auto number = [](const char* key, const char* type, std::int64_t value) {
    return json{{"key", key}, {"type", type}, {"value", value}};
  };
  const char* pack = "com.sorbetix.fennwickflip";
  // The start value is a difference of local readings: 09:30 on 1 July less 01:00 on the epoch
  // day. That is 3600 more than the UTC seconds of the same moment, 1782891000, because Berlin is
  // two hours ahead in July but was one hour ahead in 1970.
  std::vector<json> expected = {
      {{"post", {"10001", "101"}},
       {"entries",
        {text("game_id", ""), text("pack_name", pack), text("gaid", ""),
         text("device_category", "pc"), text("enter_id", ""),
         number("client_time", "int", start)}}},
      {{"post", {"60001", "601"}},
       {"entries",
        {text("game_id", ""), text("pack_name", pack), text("gaid", ""),
         text("device_category", "pc"), text("uin", ""), text("role_name", ""), text("role_id", ""),
         number("allonline_time", "long", 75), number("client_time", "int", start + 75)}}},
  };
  std::vector<json> messages;
  std::ifstream in(TelemetryFile());
  for (std::string line; std::getline(in, line);) messages.push_back(json::parse(line));
  // Comparing the whole list also fixes the number of messages, their order and the order of the
  // entries in each.
  EXPECT_EQ(messages, expected);
  EXPECT_TRUE(ReachedMenu()) << "the manager outlived the boot scene";

  std::string secret = ShippedSecret();
  ASSERT_FALSE(secret.empty());
  for (const char* file : {"trace.jsonl", "out.txt", "data/telemetry.jsonl", "data/prefs.json"})
    EXPECT_EQ(ReadFile(dir_.path() / file).find(secret), std::string::npos) << file;
}

TEST_F(TelemetryScenarioTest, AnEmptyClassPathStopsInitialisationAndTheGamePlaysOn) {
  // The directory exists but is empty, so the JVM itself can start and the failure comes at the
  // first SDK class.
  fs::create_directories(dir_.path() / "no-classes");
  ASSERT_EQ(Run("FENNWICK_CLASSPATH=" + Path("no-classes"), 10), 0);
  std::vector<json> errors = Lines("error");
  // Exactly one error: initialisation ends there and no later callback fails in turn.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["component"], "VexoGAManager");
  EXPECT_EQ(errors[0]["callback"], "Awake");
  EXPECT_NE(errors[0]["message"].get<std::string>().find("java.lang.NoClassDefFoundError"),
            std::string::npos)
      << errors[0];
  EXPECT_FALSE(Logged("Vexo GA Init Success!"));
  EXPECT_FALSE(Logged("========== Game Quit Vexo")) << "nothing at quit either";
  EXPECT_FALSE(fs::exists(TelemetryFile()));
  EXPECT_TRUE(ReachedMenu());
}

TEST_F(TelemetryScenarioTest, WithoutJavaOneWarningAndTheGamePlaysOn) {
  // Nothing creates this library in the fresh directory, so no JVM can be loaded. Unlike a missing
  // class, this counts as a warning and not as a component error.
  ASSERT_EQ(Run("FENNWICK_JVM=" + Path("no-libjvm.so"), 10), 0);
  std::vector<json> warnings;
  for (const json& l : Lines("log"))
    if (l["level"] == "warning") warnings.push_back(l);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0]["message"].get<std::string>().find("the game runs without telemetry"),
            std::string::npos)
      << warnings[0];
  EXPECT_TRUE(Lines("error").empty());
  // No Java call was even tried.
  EXPECT_TRUE(Lines("java").empty());
  EXPECT_FALSE(fs::exists(TelemetryFile()));
  EXPECT_TRUE(ReachedMenu());
}

}  // namespace
