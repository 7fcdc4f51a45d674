// Deferred calls on a headless engine: one holder per scene, game-time delays,
// and calls dropped by the scene change that destroys their holder.
#include "common/delay_processor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/common_tools.h"
#include "platform/engine.h"
#include "platform/time.h"
#include "test_support/engine_lab.h"

namespace {

using Assets::Scripts::Common::CommonTools;
using Assets::Scripts::Common::DelayProcessor;

class DelayProcessorTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    for (const char* name : {"One", "Two"}) WriteScene(name, R"({"name": "Floor"})");
    NewEngine().LoadSceneNow("One");
  }
  // Each frame n runs at n/60 seconds, so expected frame numbers can be worked out from delays.
  // Nothing runs if the frame has already been reached.
  void RunTo(int frame) {
    while (engine_->frameCount() < frame) engine_->RunFrame((engine_->frameCount() + 1) / 60.0);
  }
  // The text is captured by value because the action runs long after this call has returned.
  std::function<void()> Note(std::string what) {
    return [this, what] { calls_.push_back(what + "@" + std::to_string(engine_->frameCount())); };
  }
  int Holders() const {
    int n = 0;
    for (fw::GameObject* r : engine_->rootObjects()) n += r->name() == "_DelayProcessor";
    return n;
  }

  std::vector<std::string> calls_;
};

TEST_F(DelayProcessorTest, CallsShareOneHolderAndRunOnceEach) {
  RunTo(1);
  DelayProcessor::DelayProcess(0.49f, Note("half"));
  // Queued second but run first: a zero delay still waits for the next frame, never running inside
  // the call itself.
  DelayProcessor::DelayProcess(0, Note("next"));
  DelayProcessor::DelayProcess(0.1f, nullptr);  // no action: ends quietly
  EXPECT_EQ(Holders(), 1);
  fw::GameObject* holder = CommonTools::FindSceneRoot("_DelayProcessor");
  ASSERT_NE(holder, nullptr);
  // One component serves all three calls, so a new call must not add another to the holder.
  EXPECT_EQ(holder->GetComponents<DelayProcessor>().size(), 1u);
  RunTo(60);
  // Game time 1/60 + 0.49 s is passed in frame 31 (31/60 s).
  EXPECT_EQ(calls_, (std::vector<std::string>{"next@2", "half@31"}));
}

TEST_F(DelayProcessorTest, WaitsInGameTime) {
  RunTo(1);
  DelayProcessor::DelayProcess(0.5f, Note("done"));
  RunTo(10);
  // The next 190 frames are over three seconds of frame time, so a wait measured in real time
  // would have ended here.
  fw::Time::SetTimeScale(0);
  RunTo(200);
  EXPECT_TRUE(calls_.empty());
  fw::Time::SetTimeScale(1);
  RunTo(215);  // 0.33 s of game time so far
  EXPECT_TRUE(calls_.empty());
  RunTo(230);
  EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(DelayProcessorTest, SceneChangeDropsPendingCallsAndTheNextSceneGetsItsOwnHolder) {
  RunTo(1);
  engine_->LoadScene("Two");
  // LoadScene only requests the change, so this call still lands on a holder in scene One. Frame
  // 2, when it would be due, swaps the scene and destroys that holder first.
  DelayProcessor::DelayProcess(0, Note("old"));
  RunTo(2);
  EXPECT_EQ(engine_->activeSceneName(), "Two");
  EXPECT_EQ(Holders(), 0);
  DelayProcessor::DelayProcess(0, Note("new"));
  EXPECT_EQ(Holders(), 1);
  RunTo(30);
  EXPECT_EQ(calls_, (std::vector<std::string>{"new@3"}));
}

}  // namespace
