// The command line: every flag's good forms and the one-line errors of bad ones.
#include "app/options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using fw::app::Options;
using fw::app::ParseOptions;
using fw::app::UsageError;
using Args = std::vector<std::string>;
using Env = std::map<std::string, std::string>;

// Feeds argument lists to ParseOptions through one helper and checks either the fields of the
// resulting Options or the text of the UsageError. The helper replaces the process environment
// with a map, so results do not depend on the machine. A name absent from the map gives a null
// pointer, which is a different case from a name mapped to an empty string. The default map holds
// only FENNWICK_DATA_DIR, which lets tests that say nothing about the data folder parse; the
// fallback test passes its own maps.
Options Parse(const Args& args, const Env& env = {{"FENNWICK_DATA_DIR", "/data"}}) {
  return ParseOptions(args, [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

// --frames is there because a run without a length is an error, so this is about the shortest list
// that parses.
TEST(OptionsTest, DefaultsOfAMinimalRun) {
  Options o = Parse({"--frames", "10"});
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.frames, 10);
  EXPECT_EQ(o.scene, "Boot");
  // This and the development-build default come from build macros, so the expectations follow the
  // build's configuration instead of fixed values.
  EXPECT_EQ(o.assets, FW_SOURCE_ASSETS);
  EXPECT_EQ(o.dataDir, "/data");
  EXPECT_TRUE(o.inputFile.empty());
  EXPECT_TRUE(o.traceFile.empty());
  EXPECT_EQ(o.seed, 1u);
  EXPECT_EQ(o.clock, "2026-01-01T12:00:00");
  EXPECT_EQ(o.tz, "UTC");
  EXPECT_EQ(o.deviceModel, "Desktop");
  EXPECT_EQ(o.reachability, "wifi");
  EXPECT_EQ(o.developmentBuild, static_cast<bool>(FW_DEVELOPMENT_BUILD));
}

// Scene, seed, clock, time zone, device model and reachability get values other than the defaults
// checked above, so a flag that is accepted but not stored fails here.
TEST(OptionsTest, EveryFlagIsRead) {
  Options o = Parse({"--headless",
                     "--scene",
                     "TestScene",
                     "--seconds",
                     "2",
                     "--data-dir",
                     "/d",
                     "--assets",
                     "/a",
                     "--input",
                     "in.txt",
                     "--trace",
                     "t.jsonl",
                     "--watch",
                     "P:PlayerBF.jumping",
                     "--watch",
                     "Q:X.y",
                     "--seed",
                     "18446744073709551615",
                     "--clock",
                     "2030-05-06T07:08:09",
                     "--tz",
                     "Europe/Berlin",
                     "--device-model",
                     "Pixel 7",
                     "--reachability",
                     "none",
                     "--development-build",
                     "0"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "TestScene");
  // The run length is kept in frames whichever flag gave it: 2 s at 60 frames a second is 120.
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.assets, "/a");
  EXPECT_EQ(o.inputFile, "in.txt");
  EXPECT_EQ(o.traceFile, "t.jsonl");
  // A repeated --watch adds to the list in command-line order instead of replacing the earlier
  // one.
  EXPECT_EQ(o.watches, (std::vector<std::string>{"P:PlayerBF.jumping", "Q:X.y"}));
  // This is 2^64 - 1, the top of the unsigned 64-bit range; parsing through a signed integer or a
  // double would lose it.
  EXPECT_EQ(o.seed, 18446744073709551615u);
  EXPECT_EQ(o.clock, "2030-05-06T07:08:09");
  EXPECT_EQ(o.tz, "Europe/Berlin");
  EXPECT_EQ(o.deviceModel, "Pixel 7");
  EXPECT_EQ(o.reachability, "none");
  EXPECT_FALSE(o.developmentBuild);
}

// Seconds are multiplied by 60 and rounded to the nearest frame: 0.01 s is 0.6 and becomes 1,
// while 0.008 s is 0.48 and becomes 0. A length of zero is accepted, and so is exponent notation.
TEST(OptionsTest, SecondsBecomeRoundedFrames) {
  struct Case {
    const char* seconds;
    int frames;
  } cases[] = {{"4.5", 270}, {"5", 300}, {"0.01", 1}, {"0.008", 0}, {"0", 0}, {"1e1", 600}};
  for (const Case& c : cases)
    EXPECT_EQ(Parse({"--seconds", c.seconds}).frames, c.frames) << c.seconds;
}

// The spelling decides the type, not the value: "3" is an integer, but "2." and "1e3" are floats
// although both are whole numbers.
TEST(OptionsTest, PrefValuesAreFloatsOnlyWithAPointOrExponent) {
  Options o = Parse({"--frames", "1", "--set-pref", "A=3", "--set-pref", "B=1.5", "--set-pref",
                     "C=1e3", "--set-pref", "D=-7", "--set-pref", "E=2."});
  // Must stop the test on a mismatch, because the loop below indexes five entries.
  ASSERT_EQ(o.prefs.size(), 5u);
  struct Want {
    const char* key;
    bool isFloat;
    double value;
  } want[] = {
      {"A", false, 3}, {"B", true, 1.5}, {"C", true, 1000}, {"D", false, -7}, {"E", true, 2}};
  for (size_t i = 0; i < 5; ++i) {
    const auto& p = o.prefs[i];
    EXPECT_EQ(p.key, want[i].key);
    EXPECT_EQ(p.isFloat, want[i].isFloat) << p.key;
    // Both branches convert to a floating type here. The sample values are exactly representable,
    // so plain equality is enough.
    EXPECT_EQ(p.isFloat ? p.floatValue : p.intValue, want[i].value) << p.key;
  }
}

// The order is FENNWICK_DATA_DIR, then XDG_DATA_HOME, then HOME. An empty first variable counts as
// unset, and a relative XDG path is passed over. Only the first is used as it stands; the others
// get a subfolder appended.
TEST(OptionsTest, DataFolderFallsBackThroughTheEnvironment) {
  struct Case {
    Env env;
    const char* dir;
  } cases[] = {
      {{{"FENNWICK_DATA_DIR", "/f"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/f"},
      {{{"FENNWICK_DATA_DIR", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/fennwick"},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}, "/h/.local/share/fennwick"},
      {{{"HOME", "/h"}}, "/h/.local/share/fennwick"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse({"--frames", "1"}, c.env).dataDir, c.dir);
  // With no environment at all the flag alone is enough, and without the flag there is nothing to
  // fall back to, so parsing fails.
  EXPECT_EQ(Parse({"--frames", "1", "--data-dir", "/own"}, {}).dataDir, "/own");
  EXPECT_THROW(Parse({"--frames", "1"}, {}), UsageError);
}

// Parsing succeeds without --seconds or --frames, whereas --headless alone is refused below.
TEST(OptionsTest, HelpNeedsNoRunLength) { EXPECT_TRUE(Parse({"--help"}).help); }

// Apart from the cases about the run length itself, each list starts with a valid "--frames 1", so
// the missing length cannot be the error that is reported.
TEST(OptionsTest, WrongArgumentsGiveOneClearLine) {
  struct Case {
    Args args;
    // A fragment to be found anywhere in the error text, so wording around it may change without
    // breaking the test.
    const char* message;
  } cases[] = {
      {{"--frames", "1", "--bogus"}, "unknown argument \"--bogus\""},
      {{"--frames", "1", "stray"}, "unknown argument \"stray\""},
      {{"--frames", "1", "--scene"}, "--scene needs a value"},
      {{"--frames", "1", "--scene", ""}, "--scene needs a value"},
      {{"--headless"}, "a run needs --seconds S or --frames N"},
      {{"--frames", "1", "--screenshot", "1"}, "--screenshot needs a value"},
      {{"--frames", "1", "--screenshot", "soon", "a.png"}, "--screenshot expects SECONDS FILE"},
      {{"--frames", "1", "--screenshot", "1", "/no/such/dir/a.png"}, "--screenshot: no folder"},
      {{"--seconds", "1", "--frames", "2"}, "not both"},
      {{"--frames", "-1"}, "--frames expects a count"},
      {{"--frames", "1.5"}, "--frames expects a count"},
      {{"--seconds", "abc"}, "--seconds expects"},
      {{"--seconds", "-2"}, "--seconds expects"},
      {{"--seconds", "inf"}, "--seconds expects"},
      {{"--seconds", "1e300"}, "--seconds expects"},
      {{"--frames", "1", "--set-pref", "X"}, "--set-pref expects KEY=VALUE"},
      {{"--frames", "1", "--remote-config", "/no/such/remote.json"},
       "--remote-config: no such file"},
      {{"--frames", "1", "--ad-network", "/no/such/ad-network.json"}, "--ad-network: no such file"},
      {{"--frames", "1", "--set-pref", "=1"}, "--set-pref expects KEY=VALUE"},
      {{"--frames", "1", "--set-pref", "X=1.2.3"}, "is not a float"},
      {{"--frames", "1", "--set-pref", "X=1e99"}, "is not a float"},
      {{"--frames", "1", "--set-pref", "X=99999999999"}, "is not a 32-bit integer"},
      {{"--frames", "1", "--set-pref", "X="}, "is not a 32-bit integer"},
      {{"--frames", "1", "--seed", "-1"}, "--seed expects"},
      {{"--frames", "1", "--reachability", "lte"}, "--reachability expects wifi"},
      {{"--frames", "1", "--development-build", "yes"}, "--development-build expects 0 or 1"},
      {{"--frames", "1", "--tz", "Mars/Olympus"}, "unknown time zone"},
      {{"--frames", "1", "--tz", "../../etc/passwd"}, "unknown time zone"},
      {{"--frames", "1", "--tz", "/etc/passwd"}, "unknown time zone"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.args);
      // Reached only when Parse did not throw. It records a failure and lets the loop go on to the
      // remaining cases.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
