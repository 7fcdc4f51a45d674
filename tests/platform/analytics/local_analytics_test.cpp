// The local analytics SDK's remote configuration: read from a JSON file at
// initialisation, delivered with the updated notice in the next frame.
#include "platform/analytics/local_analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/engine.h"
#include "platform/trace.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"

namespace {

using ::testing::HasSubstr;

// Counts the updated notices. It is global because the listener is a plain function, which has no
// fixture to write to.
int gUpdates = 0;
void CountUpdate() { ++gUpdates; }

class LocalAnalyticsTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    gUpdates = 0;
    // An ofstream does not create folders, so this one must exist before a test writes its
    // configuration there.
    std::filesystem::create_directories(dir_.path() / "data");
  }
  void WriteFile(const std::filesystem::path& file, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is complete on disk
    // before an engine reads it.
    std::ofstream(file) << text;
  }
  // Write the configuration file before calling this, because Initialize reads it. The listener is
  // added before Initialize so that no notice can be missed.
  fw::AnalyticsSdk& Start(std::filesystem::path remoteConfig = {},
                          std::vector<std::string> knownKeys = {}) {
    fw::EngineConfig config = Config();
    config.remoteConfigKeys = std::move(knownKeys);
    config.remoteConfig = std::move(remoteConfig);
    NewEngine(config);
    fw::AnalyticsSdk& sdk = fw::AnalyticsSdk::Current();
    sdk.remoteConfigsUpdated.Add(&CountUpdate);
    sdk.Initialize();
    return sdk;
  }
  // Returns the trace as one text for searching. Lines are dumped again as JSON, so quotes inside
  // a message appear as \" and the patterns must contain the backslash.
  std::string Traced() {
    engine_->trace().Flush();
    std::string all;
    for (const auto& j : fw::testing::ReadTrace(TracePath())) all += j.dump() + "\n";
    return all;
  }
};

TEST_F(LocalAnalyticsTest, ValuesArriveWithTheNoticeInTheNextFrame) {
  WriteFile(dir_.path() / "data/remote-config.json",
            R"({"INTER_ADS": 30.7, "START_ADS_LV": 5, "name": "blue", "big": 1e20})");
  fw::AnalyticsSdk& sdk = Start();
  // The file has been read by now, but callers still get their own default until a frame has run.
  EXPECT_EQ(sdk.GetRemoteConfigValue("INTER_ADS", "30"), "30");
  EXPECT_EQ(gUpdates, 0);
  engine_->RunFrame(1 / 60.0);
  EXPECT_EQ(gUpdates, 1);
  // Values come back as text whatever their JSON type: 30.7 gives "30.7", 5 gives "5" without
  // decimals, and 1e20 gives "1e+20".
  EXPECT_EQ(sdk.GetRemoteConfigValue("INTER_ADS", "30"), "30.7");
  EXPECT_EQ(sdk.GetRemoteConfigValue("START_ADS_LV", "3"), "5");
  EXPECT_EQ(sdk.GetRemoteConfigValue("name", ""), "blue");
  EXPECT_EQ(sdk.GetRemoteConfigValue("big", ""), "1e+20");
  // A key that the file lacks still gets the caller's default after the delivery.
  EXPECT_EQ(sdk.GetRemoteConfigValue("AFK_ADS", "20"), "20");

  sdk.Initialize();  // harmless: nothing is read or delivered again
  engine_->RunFrame(2 / 60.0);
  EXPECT_EQ(gUpdates, 1);
}

TEST_F(LocalAnalyticsTest, TheConfiguredFileWinsOverTheDataDirectory) {
  // Both files define the same key, so the value tells which one was read.
  WriteFile(dir_.path() / "data/remote-config.json", R"({"K": "data"})");
  WriteFile(dir_.path() / "flag.json", R"({"K": "flag"})");
  fw::AnalyticsSdk& sdk = Start(dir_.path() / "flag.json");
  engine_->RunFrame(1 / 60.0);
  EXPECT_EQ(sdk.GetRemoteConfigValue("K", ""), "flag");
}

TEST_F(LocalAnalyticsTest, NoFileMeansNoRemoteValuesAndNoNotice) {
  fw::AnalyticsSdk& sdk = Start();
  engine_->RunFrame(1 / 60.0);
  EXPECT_EQ(gUpdates, 0);
  EXPECT_EQ(sdk.GetRemoteConfigValue("INTER_ADS", "30"), "30");
  // A missing file is a normal start, so the trace must not mention it at all, not even as a
  // warning.
  EXPECT_EQ(Traced().find("remote"), std::string::npos);
}

TEST_F(LocalAnalyticsTest, ABrokenFileIsOneErrorAndNoValues) {
  // Each broken text is paired with a part of the message it must cause: a wrong value type, a
  // wrong top level, a cut-off file, a number too big for a double, and nesting beyond the limit.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"INTER_ADS": true})", "INTER_ADS: expected a string or a number, not true"},
      {R"(["INTER_ADS", 5])", "expected an object of remote values"},
      {R"({"INTER_ADS": 5)", "parse error at line 1"},
      // Once a library exception that cut the start-up of the callers short.
      {R"({"INTER_ADS": 1e999})", "number overflow"},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
       "nests deeper than 128 levels"},
  };
  for (auto [text, error] : cases) {
    SCOPED_TRACE(text);
    // The previous case's engine goes before its file is replaced, and the counter is reset
    // because SetUp runs only once for all cases.
    engine_.reset();
    gUpdates = 0;
    WriteFile(dir_.path() / "data/remote-config.json", text);
    fw::AnalyticsSdk& sdk = Start();
    engine_->RunFrame(1 / 60.0);
    EXPECT_EQ(gUpdates, 0);
    // A broken file is refused as a whole: the cut-off case does contain a readable 5, but the
    // default 30 is returned.
    EXPECT_EQ(sdk.GetRemoteConfigValue("INTER_ADS", "30"), "30");
    std::string traced = Traced();
    EXPECT_THAT(traced, HasSubstr("remote-config.json"));
    EXPECT_THAT(traced, HasSubstr(error));
  }
}

// A misspelt key would silently leave its setting at the default: a warning
// names it (the value is still there for whoever asks).
TEST_F(LocalAnalyticsTest, AnUnknownKeyIsAWarning) {
  WriteFile(dir_.path() / "data/remote-config.json", R"({"INTER_ADS": 40, "INTER_AD": 50})");
  // FORCE_ADS is known but not in the file, and INTER_AD is in the file but not known; the second
  // is what must be named.
  fw::AnalyticsSdk& sdk = Start({}, {"INTER_ADS", "FORCE_ADS"});
  engine_->RunFrame(1 / 60.0);
  // The warning does not hold back the delivery.
  EXPECT_EQ(gUpdates, 1);
  EXPECT_EQ(sdk.GetRemoteConfigValue("INTER_ADS", "30"), "40");
  std::string traced = Traced();
  EXPECT_THAT(traced, HasSubstr(R"("level":"warning")"));
  EXPECT_THAT(traced, HasSubstr(R"(unknown remote configuration key \"INTER_AD\")"));
  // The closing quote is part of the pattern, so a warning about the known key would be found,
  // while the one about INTER_AD does not match.
  EXPECT_EQ(traced.find(R"(key \"INTER_ADS\")"), std::string::npos) << traced;
}

}  // namespace
