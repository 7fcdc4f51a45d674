// An SDL window with an OpenGL ES 3.0 context (8-bit RGBA, 24-bit depth),
// current on the calling thread. On-screen for the desktop runner; hidden on
// SDL's off-screen EGL driver for headless screenshots, needing no display.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace fw {

class GlWindow {
 public:
  // A visible, resizable window, multisampled 4x where the driver offers it.
  // Throws std::runtime_error with SDL's reason (no display, no GL ES 3.0).
  static std::unique_ptr<GlWindow> Open(const std::string& title, int width, int height);
  // A hidden window on the off-screen driver (sets SDL_VIDEODRIVER=offscreen).
  static std::unique_ptr<GlWindow> Offscreen(int width, int height);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // The drawable size in pixels.
  int width() const;
  int height() const;
  // Vertical sync on or off (off-screen drivers may ignore it).
  void SetVsync(bool on);
  void Swap();
  SDL_Window* sdl() const { return window_; }

 private:
  GlWindow(SDL_Window* window, void* context) : window_(window), context_(context) {}
  static std::unique_ptr<GlWindow> Create(const std::string& title, int width, int height,
                                          unsigned flags, int samples);
  SDL_Window* window_;
  void* context_;  // SDL_GLContext
};

}  // namespace fw
