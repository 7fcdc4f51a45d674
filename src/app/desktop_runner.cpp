// The desktop run: a window sized to fit the display, SDL events into the
// engine's input queue (y flipped to a bottom-left origin), one drawn frame per
// loop on real time, paced to the target frame rate.
#include "app/desktop_runner.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "app/engine_setup.h"
#include "app/input_script.h"
#include "app/save_replay.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "platform/render/gl_window.h"
#include "platform/render/renderer.h"
#include "platform/trace.h"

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

std::string KeyName(SDL_Keycode key) {
  if (key == SDLK_AC_BACK) return "escape";  // the phone's back button
  std::string name = SDL_GetKeyName(key);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

// SDL events into the engine: the mouse's left button is the first pointer;
// fingers take the lowest free pointer ids. Touches that SDL also reports as
// mouse events are taken once, as touches.
class EventPump {
 public:
  EventPump(Engine& engine, GlWindow& window) : engine_(engine), window_(window) {}

  // False when the window was closed.
  bool Poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (!Handle(e)) return false;
    return true;
  }
  bool minimized() const { return minimized_; }

 private:
  bool Handle(const SDL_Event& e) {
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

  void Window(Uint8 event) {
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

  void SetPaused(bool paused) {
    if (paused && !engine_.paused()) engine_.Pause();
    if (!paused && engine_.paused()) engine_.Resume();
  }

  void Queue(InputEvent::Kind kind, Vec2 at, int pointerId) {
    InputEvent e;
    e.kind = kind;
    e.position = at;
    e.pointerId = pointerId;
    engine_.input().Queue(std::move(e));
  }

  // Window coordinates (top-left origin, points) to drawable pixels, bottom-left origin.
  Vec2 FromWindow(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.sdl(), &w, &h);
    float sx = static_cast<float>(window_.width()) / static_cast<float>(std::max(w, 1));
    float sy = static_cast<float>(window_.height()) / static_cast<float>(std::max(h, 1));
    return {static_cast<float>(x) * sx,
            static_cast<float>(window_.height()) - 1 - static_cast<float>(y) * sy};
  }
  Vec2 FromTouch(float x, float y) const {
    return {x * static_cast<float>(window_.width()),
            (1 - y) * static_cast<float>(window_.height())};
  }
  int FingerId(SDL_FingerID finger) {
    int id = 0;
    auto used = [&](int n) {
      return std::any_of(fingers_.begin(), fingers_.end(), [n](auto& f) { return f.second == n; });
    };
    while (used(id)) ++id;
    fingers_[finger] = id;
    return id;
  }

  Engine& engine_;
  GlWindow& window_;
  std::map<SDL_FingerID, int> fingers_;
  bool minimized_ = false;
};

double Seconds(Uint64 from, Uint64 to) {
  return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

int RunDesktop(const Options& o, std::vector<ScreenshotRequest> screenshotRequests) {
  CheckClock(o);
  std::optional<InputScript> script;
  if (!o.inputFile.empty()) script = InputScript::Load(o.inputFile);
  if (auto missing = MissingDisplay()) {
    fmt::print(stderr, "fennwick: {}; run with --headless to play without a window\n", *missing);
    return 1;
  }

  int width = 720, height = 1280;
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<Renderer> renderer;
  try {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) FitToDisplay(width, height);
    window = GlWindow::Open("Fennwick Flip", width, height);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the window holds its own reference
    window->SetVsync(true);
  } catch (const std::exception& e) {
    fmt::print(stderr, "fennwick: {}; with no display, run with --headless\n", e.what());
    return 1;
  }
  try {
    renderer = std::make_unique<Renderer>(o.assets);
  } catch (const std::exception& e) {
    fmt::print(stderr, "fennwick: {}\n", e.what());  // a missing or broken font
    return 1;
  }

  EngineConfig config = ConfigFrom(o, false);
  config.screenWidth = window->width();
  config.screenHeight = window->height();
  std::unique_ptr<Engine> engine;
  try {
    engine = std::make_unique<Engine>(config);
  } catch (const std::exception& e) {
    throw UsageError(e.what());  // the trace file could not be made
  }
  ApplyFlags(*engine, o);
  try {
    engine->LoadSceneNow(o.scene);
  } catch (const std::exception& e) {
    Log::EngineError(fmt::format("cannot load the first scene: {}", e.what()));
    return 1;
  }

  Screenshots shots(std::move(screenshotRequests));
  EventPump events(*engine, *window);
  const Uint64 start = SDL_GetPerformanceCounter();
  int scriptFrame = 1;
  while (events.Poll() && !engine->quitRequested()) {
    Uint64 frameStart = SDL_GetPerformanceCounter();
    double now = Seconds(start, frameStart);
    if (o.frames > 0 && now >= FrameRealTime(o.frames)) break;
    // Script times are real seconds: enter every scripted frame that is due by now.
    bool scriptGoesOn = true;
    for (; script && scriptGoesOn && FrameRealTime(scriptFrame) <= now; ++scriptFrame)
      scriptGoesOn = script->Play(*engine, scriptFrame);
    if (!scriptGoesOn) break;
    engine->RunFrame(now);
    if (events.minimized()) {
      SDL_WaitEventTimeout(nullptr, 100);  // nothing to draw; sleep until something happens
      continue;
    }
    renderer->RenderFrame(*engine);
    shots.Take(*renderer, now);
    window->Swap();
    int fps = engine->targetFrameRate() > 0 ? engine->targetFrameRate() : kDefaultFrameRate;
    double left = 1.0 / fps - Seconds(frameStart, SDL_GetPerformanceCounter());
    if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
  }
  engine->Quit();
  for (const ScreenshotRequest& r : shots.Missed())
    Log::EngineError(fmt::format("screenshot {} at {} s not taken: the run ended before then",
                                 r.file.string(), r.seconds));
  bool replayWritten = SaveReplay(o);
  // Output that could not be written (each reported when it failed) fails the run.
  return replayWritten && !engine->trace().failed() && !shots.failed() ? 0 : 1;
}

}  // namespace fw::app
