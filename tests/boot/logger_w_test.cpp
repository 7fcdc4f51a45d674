// The switchable logger: its switch in front of the engine's log, and one
// shared instance however many threads ask at once. The instance lives for
// the process, so every test puts the switch back.
#include "boot/logger_w.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"

namespace {

class LoggerWTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    wasOpen_ = LoggerW::INSTANCE().open;
    logWasOn_ = fw::Log::enabled();
    fw::Log::SetEnabled(true);
  }
  void TearDown() override {
    LoggerW::INSTANCE().open = wasOpen_;
    fw::Log::SetEnabled(logWasOn_);
  }

  bool wasOpen_ = true;
  bool logWasOn_ = true;
};

TEST_F(LoggerWTest, CloseSilencesAndOpenRestores) {
  auto trace = TracePath();
  {
    NewEngine();
    LoggerW::Log("before");
    LoggerW::Close();
    LoggerW::Log("closed");
    LoggerW::INSTANCE().DebugLog("closed too");
    LoggerW::Open();
    LoggerW::Log("reopened");
    LoggerW::INSTANCE().CloseLogger();
    LoggerW::Log("closed again");
    LoggerW::INSTANCE().OpenLogger();
    LoggerW::Log("last");
    engine_.reset();
  }
  EXPECT_EQ(fw::testing::TracedLogMessages(trace),
            (std::vector<std::string>{"before", "reopened", "last"}));
  auto lines = fw::testing::ReadTrace(trace, "log");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].value("level", ""), "info");
}

// The race is run in a fresh process (a death-test child), where no instance exists yet.
TEST(LoggerWDeathTest, ThreadsRacingForTheFirstInstanceGetOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto race = [] {
    constexpr int kThreads = 8;
    std::vector<LoggerW*> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        ready.fetch_add(1);
        while (ready.load() < kThreads) {
        }  // all ask at once
        seen[i] = &LoggerW::INSTANCE();
      });
    }
    for (auto& t : threads) t.join();
    for (LoggerW* p : seen)
      if (p != seen[0]) std::exit(1);
    std::exit(0);
  };
  EXPECT_EXIT(race(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
