// The headless backend: the virtual clock, off-screen screenshots, the summary.
#include "app/headless_backend.h"

#include <fmt/format.h>

#include "app/input_script.h"

namespace fw::app {

HeadlessBackend::HeadlessBackend(const Options& options) : options_(options) {}

void HeadlessBackend::Configure(EngineConfig& config) {
  config.headless = true;
  config.audioDriver = "dummy";
  // The configuration's fixed device facts serve: no device of our own.
  try {
    shots_ = std::make_unique<HeadlessScreenshots>(options_.screenshots, options_.assets,
                                                   config.screenWidth, config.screenHeight);
  } catch (const std::exception& e) {
    throw StartupError(e.what());
  }
}

double HeadlessBackend::Now() { return FrameRealTime(frame_); }

double HeadlessBackend::Present(Engine& engine, double realSeconds) {
  shots_->AfterFrame(engine, realSeconds);
  return 0;
}

void HeadlessBackend::Finish(Engine&) { shots_->ReportMissed(); }

void HeadlessBackend::Close(const Engine& engine) {
  fmt::print("fennwick: ran {} frames, {} s of real time and {} s of game time; scene {}\n",
             engine.frameCount(), engine.realTime(), engine.time(), engine.activeSceneName());
}

}  // namespace fw::app
