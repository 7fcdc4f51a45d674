// A backend: what the one run loop (run_loop.h) needs of the machine it runs
// on. Desktop and headless runs are backends; an Android one slots in beside
// them (docs/android.md). Main thread.
#pragma once

#include <stdexcept>

#include "platform/engine.h"

namespace fw::app {

// The backend cannot start (no display, no GL context, a missing font): one
// line for stderr, exit status 1, and nothing of the game has started.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Before the engine exists: its screen size, device facts and wall clock,
  // audio driver. Throws StartupError.
  virtual void Configure(EngineConfig& config) = 0;
  // Real seconds since the loop began, read once at the start of each frame.
  virtual double Now() = 0;
  // The system's events of this frame into the engine's input; false when the
  // user closed the application.
  virtual bool PumpEvents(Engine& engine) = 0;
  // After the frame: draws it and takes the screenshots due. Returns the
  // milliseconds the screen controls took, the rest being drawing.
  virtual double Present(Engine& engine, double realSeconds) = 0;
  // Waits until the next frame is due.
  virtual void Idle(Engine& engine) = 0;
  // After the last frame, before the engine quits: reports what the run never reached.
  virtual void Finish(Engine& engine) = 0;
  // After the engine quit.
  virtual void Close(const Engine&) {}
  // Some output of the backend (a screenshot) could not be written.
  virtual bool failed() const = 0;
};

}  // namespace fw::app
