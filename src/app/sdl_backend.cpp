// The desktop backend over SDL: the window and renderer, events, drawing,
// pacing, and the machine's own device facts.
#include "app/sdl_backend.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/app_info.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/render/gl_window.h"
#include "platform/render/renderer.h"

namespace fw::app {

namespace {

constexpr int kDefaultFrameRate = 60;  // when the game sets none

// The portrait reference size, shrunk to fit the display's usable area.
void FitToDisplay(int& width, int& height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  float fit = std::min({1.0f, usable.w * 0.95f / static_cast<float>(width),
                        usable.h * 0.9f / static_cast<float>(height)});
  width = static_cast<int>(static_cast<float>(width) * fit);
  height = static_cast<int>(static_cast<float>(height) * fit);
}

// Without a display SDL would quietly fall back to an invisible driver.
std::optional<std::string> MissingDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    return "no display available (DISPLAY and WAYLAND_DISPLAY are not set)";
#endif
  return std::nullopt;
}

double Seconds(Uint64 from, Uint64 to) {
  return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

SdlBackend::SdlBackend(const Options& options) : options_(options), shots_(options.screenshots) {}

SdlBackend::~SdlBackend() = default;

void SdlBackend::Configure(EngineConfig& config) {
  if (auto missing = MissingDisplay())
    throw StartupError(*missing + "; run with --headless to play without a window");
  int width = 720, height = 1280;
  try {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) FitToDisplay(width, height);
    window_ = GlWindow::Open("Fennwick Flip", width, height);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the window holds its own reference
    window_->SetVsync(true);
  } catch (const std::exception& e) {
    throw StartupError(std::string(e.what()) + "; with no display, run with --headless");
  }
  try {
    renderer_ = std::make_unique<Renderer>(options_.assets);
  } catch (const std::exception& e) {
    throw StartupError(e.what());  // a missing or broken font
  }
  config.headless = false;
  config.audioDriver.clear();
  config.screenWidth = window_->width();
  config.screenHeight = window_->height();
  // The options were checked by then; an unknown value falls back to wifi.
  config.device = std::make_shared<SystemDevice>(
      options_.deviceModel, AppInfo::ParseReachability(options_.reachability)
                                .value_or(NetworkReachability::ReachableViaLocalAreaNetwork));
}

double SdlBackend::Now() {
  frameStart_ = SDL_GetPerformanceCounter();
  if (start_ == 0) start_ = frameStart_;
  return Seconds(start_, frameStart_);
}

bool SdlBackend::PumpEvents(Engine& engine) {
  if (!events_) events_ = std::make_unique<SdlEvents>(engine, *window_);
  return events_->Poll();
}

double SdlBackend::Present(Engine& engine, double realSeconds) {
  if (events_->minimized()) return 0;  // nothing to draw
  renderer_->RenderFrame(engine);
  shots_.Take(*renderer_, realSeconds);
  window_->Swap();
  return renderer_->controlsMs();
}

void SdlBackend::Idle(Engine& engine) {
  if (events_->minimized()) {
    SDL_WaitEventTimeout(nullptr, 100);  // sleep until something happens
    return;
  }
  int fps = engine.targetFrameRate() > 0 ? engine.targetFrameRate() : kDefaultFrameRate;
  double left = 1.0 / fps - Seconds(frameStart_, SDL_GetPerformanceCounter());
  if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
}

void SdlBackend::Finish(Engine&) {
  for (const ScreenshotRequest& r : shots_.Missed())
    Log::EngineError(fmt::format("screenshot {} at {} s not taken: the run ended before then",
                                 r.file.string(), r.seconds));
}

}  // namespace fw::app
