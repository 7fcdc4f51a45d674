// SDL's events into the engine: the mouse's left button is the first pointer;
// fingers take the lowest free pointer ids. Touches that SDL also reports as
// mouse events are taken once, as touches. Going to the background or being
// minimised pauses the engine; coming back resumes it. Main thread.
#pragma once

#include <SDL.h>

#include <map>

#include "platform/input.h"
#include "platform/math.h"

namespace fw {
class Engine;
class GlWindow;
}  // namespace fw

namespace fw::app {

class SdlEvents {
 public:
  SdlEvents(Engine& engine, GlWindow& window) : engine_(engine), window_(window) {}

  // False when the window was closed.
  bool Poll();
  bool minimized() const { return minimized_; }

 private:
  bool Handle(const SDL_Event& e);
  void Window(Uint8 event);
  void SetPaused(bool paused);
  void Queue(InputEvent::Kind kind, Vec2 at, int pointerId);
  // Window coordinates (top-left origin, points) to drawable pixels, bottom-left origin.
  Vec2 FromWindow(int x, int y) const;
  Vec2 FromTouch(float x, float y) const;
  int FingerId(SDL_FingerID finger);

  Engine& engine_;
  GlWindow& window_;
  std::map<SDL_FingerID, int> fingers_;
  bool minimized_ = false;
};

}  // namespace fw::app
