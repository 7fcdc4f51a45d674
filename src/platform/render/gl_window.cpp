// The SDL window and its OpenGL ES 3.0 context.
#include "platform/render/gl_window.h"

#include <SDL.h>

#include <stdexcept>

// GCC says __SANITIZE_ADDRESS__, clang __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define FW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FW_ASAN 1
#endif
#endif
#if defined(FW_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace fw {

namespace {

// Mesa's EGL driver and its render threads keep allocations for the life of the
// process, made at times we do not control; once GL is up, leak checks of the
// process stop counting allocations (address and UB checks go on).
void IgnoreDriverAllocations() {
#if defined(FW_ASAN)
  static bool once = [] {
    __lsan_disable();
    return true;
  }();
  (void)once;
#endif
}

std::string SdlFailure(const std::string& what) { return what + ": " + SDL_GetError(); }

}  // namespace

std::unique_ptr<GlWindow> GlWindow::Create(const std::string& title, int width, int height,
                                           unsigned flags, int samples) {
  IgnoreDriverAllocations();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(SdlFailure("cannot start SDL video"));
  // Before the window exists: the off-screen driver's default has no alpha and 16-bit depth.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | flags);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context && samples > 0) {
    // No multisampled context here: the plain one, with jagged edges.
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Create(title, width, height, flags, 0);
  }
  if (!window) {
    std::string reason = SdlFailure("cannot open a window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(reason);
  }
  if (!context) {
    std::string reason = SdlFailure("cannot create an OpenGL ES 3.0 context");
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(reason);
  }
  return std::unique_ptr<GlWindow>(new GlWindow(window, context));
}

std::unique_ptr<GlWindow> GlWindow::Open(const std::string& title, int width, int height) {
  return Create(title, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI, 4);
}

std::unique_ptr<GlWindow> GlWindow::Offscreen(int width, int height) {
  // Set explicitly: with no display and no driver set, SDL wanders through the others first.
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  return Create("fennwick", width, height, SDL_WINDOW_HIDDEN, 0);  // exact pixels, no smoothing
}

GlWindow::~GlWindow() {
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int GlWindow::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int GlWindow::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void GlWindow::SetVsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

void GlWindow::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace fw
