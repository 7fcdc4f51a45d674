// The headless backend: no window, no audio device, no player at the screen; a
// virtual clock that advances exactly 1/60 s of real time a frame (frame n at
// n/60 s, computed, not summed), fixed device facts and a virtual wall clock.
// Screenshots draw off-screen, only in the frames they are due.
#pragma once

#include <memory>

#include "app/backend.h"
#include "app/options.h"
#include "platform/render/screenshot.h"

namespace fw::app {

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(const Options& options);

  void Configure(EngineConfig& config) override;
  double Now() override;
  bool PumpEvents(Engine&) override { return true; }
  double Present(Engine& engine, double realSeconds) override;
  void Idle(Engine&) override { ++frame_; }
  void Finish(Engine& engine) override;
  void Close(const Engine& engine) override;  // prints the run's summary
  bool failed() const override { return shots_ && shots_->failed(); }

 private:
  const Options& options_;
  std::unique_ptr<HeadlessScreenshots> shots_;
  int frame_ = 1;
};

}  // namespace fw::app
