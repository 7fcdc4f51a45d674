// SDL's events into the engine's input queue and pause state.
#include "app/sdl_events.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/gl_window.h"

namespace fw::app {

namespace {

// Drains SDL's event queue and turns what it handles into queued engine input or a change of the
// pause state. Mouse and touch positions are both converted to pixels from the bottom left before
// they are queued. The fingers_ map ties a touching finger to a small pointer id from its down
// event to its up event. A quit event makes Poll return false, which ends the run loop.
std::string KeyName(SDL_Keycode key) {
  if (key == SDLK_AC_BACK) return "escape";  // the phone's back button
  std::string name = SDL_GetKeyName(key);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

}  // namespace

bool SdlEvents::Poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!Handle(e)) return false;
  return true;
}

bool SdlEvents::Handle(const SDL_Event& e) {
  using K = InputEvent::Kind;
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      Window(e.window.event);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      SetPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      SetPaused(false);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL can repeat a touch as a mouse event marked SDL_TOUCH_MOUSEID; the finger cases already
      // queue that touch, so it would count twice.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        Queue(e.type == SDL_MOUSEBUTTONDOWN ? K::PointerDown : K::PointerUp,
              FromWindow(e.button.x, e.button.y), 0);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        Queue(K::PointerMove, FromWindow(e.motion.x, e.motion.y), 0);
      break;
    case SDL_FINGERDOWN:
      Queue(K::PointerDown, FromTouch(e.tfinger.x, e.tfinger.y), FingerId(e.tfinger.fingerId));
      break;
    case SDL_FINGERMOTION:
      // The test also keeps the [] lookup from adding an unknown finger with id 0.
      if (fingers_.count(e.tfinger.fingerId))
        Queue(K::PointerMove, FromTouch(e.tfinger.x, e.tfinger.y), fingers_[e.tfinger.fingerId]);
      break;
    case SDL_FINGERUP:
      if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
        Queue(K::PointerUp, FromTouch(e.tfinger.x, e.tfinger.y), it->second);
        fingers_.erase(it);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped, so a held key gives one Key and one KeyUp.
      if (!e.key.repeat) {
        InputEvent k;
        k.kind = e.type == SDL_KEYDOWN ? K::Key : K::KeyUp;
        k.target = KeyName(e.key.keysym.sym);
        engine_.input().Queue(std::move(k));
      }
      break;
    default:
      break;
  }
  return true;
}

void SdlEvents::Window(Uint8 event) {
  if (event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    engine_.SetScreenSize(window_.width(), window_.height());
  } else if (event == SDL_WINDOWEVENT_MINIMIZED) {
    minimized_ = true;
    SetPaused(true);
  } else if (event == SDL_WINDOWEVENT_RESTORED) {
    minimized_ = false;
    SetPaused(false);
  }
}

// Acts only on a real change, so being minimized and then sent to the background pauses once.
void SdlEvents::SetPaused(bool paused) {
  if (paused && !engine_.paused()) engine_.Pause();
  if (!paused && engine_.paused()) engine_.Resume();
}

void SdlEvents::Queue(InputEvent::Kind kind, Vec2 at, int pointerId) {
  InputEvent e;
  e.kind = kind;
  e.position = at;
  e.pointerId = pointerId;
  engine_.input().Queue(std::move(e));
}

// Scales SDL's window units to the window's pixels: at 360 units for 720 pixels, x 100 becomes
// 200. Rows count from 0, so with a height of 1280 the top row maps to 1279.
Vec2 SdlEvents::FromWindow(int x, int y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.sdl(), &w, &h);
  float sx = static_cast<float>(window_.width()) / static_cast<float>(std::max(w, 1));
  float sy = static_cast<float>(window_.height()) / static_cast<float>(std::max(h, 1));
  return {static_cast<float>(x) * sx,
          static_cast<float>(window_.height()) - 1 - static_cast<float>(y) * sy};
}
// Touch positions are fractions of the window: y 0.25 at height 1280 gives 960.
Vec2 SdlEvents::FromTouch(float x, float y) const {
  return {x * static_cast<float>(window_.width()), (1 - y) * static_cast<float>(window_.height())};
}
// Picks the lowest free id: with 0 and 1 down, lifting 0 lets the next finger have 0 again.
int SdlEvents::FingerId(SDL_FingerID finger) {
  int id = 0;
  auto used = [&](int n) {
    return std::any_of(fingers_.begin(), fingers_.end(), [n](auto& f) { return f.second == n; });
  };
  while (used(id)) ++id;
  fingers_[finger] = id;
  return id;
}

}  // namespace fw::app
