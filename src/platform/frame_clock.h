// The engine's clocks for one frame after another: real time with its delta
// capped, game time scaled from it, and the fixed-step accumulator with its cap
// of steps a frame. Knows nothing of the engine, so it is tested on its own.
// Main thread.
#pragma once

namespace fw {

class FrameClock {
 public:
  static constexpr float kFixedStep = 0.02f;  // game seconds, at every time scale
  static constexpr int kMaxStepsPerFrame = 8;
  // A frame's real delta is capped: a stall (a breakpoint, a slow load) is not
  // played back as one long step of game time.
  static constexpr double kMaxRealDelta = 1.0 / 3.0;
  // A due time, or a step's worth of accumulated time, counts as reached within
  // a microsecond: a delay given as a float (0.15f is a hair above 0.15) comes
  // due on the frame whose clock reaches it, not one frame later.
  static constexpr double kTolerance = 1e-6;
  static bool Reached(double now, double due) { return now + kTolerance >= due; }

  // Starts the next frame at `realSeconds` since launch; `timeScale` applies to
  // the whole frame. Real time never runs backwards: an earlier reading is a
  // zero delta.
  void BeginFrame(double realSeconds, float timeScale);
  // True when another fixed step runs in this frame, and takes its time from the
  // accumulator. After the cap, what is left of the accumulator is dropped and
  // counted in droppedSteps().
  bool NextStep();
  // Whole steps dropped by this frame's cap (0 when it stepped all it held).
  int droppedSteps() const { return dropped_; }
  // Leaves the accumulator holding this frame's game delta only: a new scene's
  // steps fall on the same frames of its own, whatever the old scene left over.
  void RestartSteps() { accumulator_ = deltaTime_; }
  void ClearSteps() { accumulator_ = 0; }

  int frame() const { return frame_; }  // frames begun; 0 before the first
  double realTime() const { return realTime_; }
  double gameTime() const { return gameTime_; }
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }

 private:
  double realTime_ = 0;
  double gameTime_ = 0;
  double accumulator_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  int frame_ = 0;
  int steps_ = 0;  // this frame
  int dropped_ = 0;
};

}  // namespace fw
