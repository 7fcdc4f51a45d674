// The SDL desktop backend: a window sized to fit the display with an OpenGL ES
// 3.0 context, SDL's events into the engine's input (y flipped to a bottom-left
// origin), one drawn frame per loop on real time, paced to the target frame
// rate; the system's audio device, device facts and wall clock.
#pragma once

#include <SDL.h>

#include <memory>

#include "app/backend.h"
#include "app/options.h"
#include "app/sdl_events.h"
#include "platform/render/screenshot.h"

namespace fw {
class GlWindow;
class Renderer;
}  // namespace fw

namespace fw::app {

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(const Options& options);
  ~SdlBackend() override;

  // Opens the window and the renderer. Throws StartupError with no display (the
  // message suggests --headless) or a missing font.
  void Configure(EngineConfig& config) override;
  double Now() override;
  bool PumpEvents(Engine& engine) override;
  double Present(Engine& engine, double realSeconds) override;
  void Idle(Engine& engine) override;
  void Finish(Engine& engine) override;
  bool failed() const override { return shots_.failed(); }

 private:
  const Options& options_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<SdlEvents> events_;
  Screenshots shots_;
  Uint64 start_ = 0;
  Uint64 frameStart_ = 0;
};

}  // namespace fw::app
