// The frame counter on a headless engine driven at chosen real times: the
// default rate, a steady 60 fps across a scene change, the mean of per-frame
// rates, and a missing label.
#include "boot/fps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui/text.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"

namespace {

class FpsTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    WriteScene("Other", R"({"name": "X"})");
    NewEngine();
    auto& counter = engine_->CreateObject("FPSCounter");
    fps_ = counter.AddComponent<FPS>();
    label_ = engine_->CreateObject("Label", &counter.transform()).AddComponent<fw::Text>();
    fps_->fpsText = label_;
  }
  // Frames at n/60 s of real time up to frame `last`.
  void RunTo(int last) {
    while (engine_->frameCount() < last) engine_->RunFrame((engine_->frameCount() + 1) / 60.0);
  }
  float Shown() const { return std::stof(label_->text.substr(4)); }

  FPS* fps_ = nullptr;
  fw::Handle<fw::Text> label_;
};

TEST_F(FpsTest, ShowsTheDefaultUntilTheFirstIntervalEnds) {
  RunTo(30);
  EXPECT_EQ(label_->text, "FPS:15.00");
}

TEST_F(FpsTest, SteadySixtyAcrossASceneChange) {
  RunTo(70);
  ASSERT_EQ(label_->text.substr(0, 4), "FPS:");
  EXPECT_NEAR(Shown(), 60, 0.05);
  engine_->LoadScene("Other");
  RunTo(80);
  EXPECT_EQ(engine_->activeSceneName(), "Other");
  ASSERT_TRUE(label_);       // survives with its object
  engine_->SetTimeScale(0);  // game time does not matter
  RunTo(200);
  EXPECT_NEAR(Shown(), 60, 0.05);
}

TEST_F(FpsTest, ShowsTheMeanOfPerFrameRatesNotFramesOverTime) {
  fps_->updateInterval = 0.1f;
  engine_->RunFrame(0.5);  // starts here; this frame measures nothing
  for (double t : {0.51, 0.53, 0.56}) engine_->RunFrame(t);
  EXPECT_EQ(label_->text, "FPS:15.00");
  engine_->RunFrame(0.61);  // frame times 0.01, 0.02, 0.03, 0.05: the interval ends
  EXPECT_EQ(label_->text, "FPS:50.83");
}

TEST_F(FpsTest, MissingLabelIsReportedAfterTheMeasurement) {
  fps_->fpsText = nullptr;
  RunTo(30);
  fps_->fpsText = label_;
  RunTo(70);  // the interval that ends near frame 61 counted the frames without a label
  EXPECT_NEAR(Shown(), 60, 0.05);
  engine_.reset();  // flushes the trace
  // Once when it happens, once more at the end with the count of the other 29 frames.
  auto errors = fw::testing::ReadTrace(dir_.path() / "trace.jsonl", "error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].value("component", ""), "FPS");
  EXPECT_EQ(errors[0].value("callback", ""), "Update");
  EXPECT_EQ(errors[0].value("frame", 0), 1);
  EXPECT_FALSE(errors[0].contains("repeats"));
  EXPECT_EQ(errors[1].value("callback", ""), "Update");
  EXPECT_EQ(errors[1].value("repeats", 0), 29);
}

}  // namespace
