// The engine's log: the switch, engine errors past it, and lines from other
// threads reaching the trace at the frame's step 8, after LateUpdate, in order.
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/trace.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"

namespace {

// Logs from the main thread at the latest component step of a frame, so the tests can see that
// lines from other threads come after it.
class LateLogger : public fw::Component {
  FW_COMPONENT(LateLogger)
 public:
  void LateUpdate() override { fw::Log::Info("late"); }
};

// The switch is shared by the whole process and each new engine changes it, so its state is saved
// before a test and put back afterwards.
class LogTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    wasOn_ = fw::Log::enabled();
  }
  void TearDown() override { fw::Log::SetEnabled(wasOn_); }
  // The trace's `log` lines once the engine has ended.
  std::vector<nlohmann::json> LogLines() {
    // Ending the engine completes the trace file. References to the engine are invalid from here
    // on, which is why the tests keep them in an inner block.
    engine_.reset();
    return fw::testing::ReadTrace(TracePath(), "log");
  }
  bool wasOn_ = true;
};

TEST_F(LogTest, OtherThreadsLinesAreTracedAtStepEightInOrder) {
  fw::Log::SetEnabled(true);
  {
    fw::Engine& engine = NewEngine();
    engine.CreateObject("Logger").AddComponent<LateLogger>();
    std::thread worker([] {
      fw::Log::Info("from a thread 1");
      fw::Log::Warning("from a thread 2");
    });
    // Both lines are waiting before the frame starts, so their order and frame don't depend on
    // thread timing.
    worker.join();
    engine.trace().Flush();
    // Nothing is written from the worker itself; its lines wait for a frame.
    EXPECT_TRUE(fw::testing::TracedLogMessages(TracePath()).empty());
    engine.RunFrame(1 / 60.0);
  }
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["message"], "late");
  EXPECT_EQ(lines[1]["message"], "from a thread 1");
  EXPECT_EQ(lines[1]["level"], "info");
  EXPECT_EQ(lines[2]["message"], "from a thread 2");
  EXPECT_EQ(lines[2]["level"], "warning");
  for (const auto& l : lines) EXPECT_EQ(l["frame"], 1);
}

TEST_F(LogTest, SwitchSilencesInformationAndWarningsButNeitherKindOfError) {
  {
    fw::Engine& engine = NewEngine();
    // Must follow NewEngine, which sets the switch itself.
    fw::Log::SetEnabled(false);
    fw::Log::Info("hidden");
    std::thread([] { fw::Log::Warning("hidden too"); }).join();
    fw::Log::Error("a game error");
    fw::Log::EngineError("broken file");
    std::thread([] { fw::Log::EngineError("broken on a thread"); }).join();
    // The worker's error is only traced by a frame, hence frame 1 below, while the main thread's
    // was written at once in frame 0.
    engine.RunFrame(1 / 60.0);
  }
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["message"], "a game error");
  EXPECT_EQ(lines[1]["message"], "broken file");
  for (const auto& l : lines) EXPECT_EQ(l["level"], "error");
  EXPECT_EQ(lines[1]["frame"], 0);
  EXPECT_EQ(lines[2]["message"], "broken on a thread");
  EXPECT_EQ(lines[2]["frame"], 1);
}

// Before any component has run: a release build's first scene logs nothing.
TEST_F(LogTest, EachEngineStartsTheSwitchInItsBuildsState) {
  for (bool development : {false, true, false}) {
    SCOPED_TRACE(development);
    // Set to the opposite first, so a leftover value can't pass the check.
    fw::Log::SetEnabled(!development);
    fw::EngineConfig c = Config();
    c.developmentBuild = development;
    NewEngine(c);
    EXPECT_EQ(fw::Log::enabled(), development);
  }
}

}  // namespace
