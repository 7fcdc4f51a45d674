// Frame cost, headless with software OpenGL ES at 720x1280: the "Menu" scene
// and the "Game" scene during a flip, each frame split into simulation (the
// engine's frame), UI (control layout and one hit test) and drawing (the frame
// drawn and finished by the GL); and start-up, from the program's start to the
// first drawn frame of the boot scene.
// The output ends with "frame sim+ui ms: X" and "frame draw ms: Y" (the slower
// of the two scenes), the start-up's phases, and "first frame ms: Z".
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "boot/register_components.h"
#include "platform/analytics/analytics_prestart.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/java_bridge.h"
#include "platform/render/gl_window.h"
#include "platform/render/renderer.h"
#include "platform/ui/layout.h"
#include "test_support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
// Taken during static initialisation: the program's start, after its libraries are loaded.
const Clock::time_point kProgramStart = Clock::now();

constexpr int kWidth = 720, kHeight = 1280;
const std::filesystem::path kAssets = FW_SOURCE_ASSETS;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The calling thread's processor time: on a loaded machine, what a phase costs
// apart from waiting for a core or another thread.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One engine with a scene, on the headless clock, drawn by `renderer`.
class Run {
 public:
  // `dataDir`: the data folder, else a temporary one of its own.
  explicit Run(const char* scene, const std::filesystem::path& dataDir = {}) {
    fw::EngineConfig c;
    c.assets = kAssets;
    c.dataDir = dataDir.empty() ? dir_.path() : dataDir;
    c.screenWidth = kWidth;
    c.screenHeight = kHeight;
    engine_ = std::make_unique<fw::Engine>(c);
    engine_->LoadSceneNow(scene);
  }
  fw::Engine& engine() { return *engine_; }
  void Control(fw::InputEvent::Kind kind, const char* name) {
    fw::InputEvent e;
    e.kind = kind;
    e.target = name;
    engine_->input().Queue(e);
  }
  // Runs frames up to real time `seconds` without drawing.
  void RunTo(double seconds) {
    while (frame_ / 60.0 < seconds) engine_->RunFrame(++frame_ / 60.0);
  }
  // One measured frame: simulation, UI, drawing.
  void Frame(fw::Renderer& renderer) {
    auto t0 = Clock::now();
    engine_->RunFrame(++frame_ / 60.0);
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(fw::ControlsInDrawOrder(*engine_));
    benchmark::DoNotOptimize(fw::HitTestControls(*engine_, {kWidth / 2.0f, 200}));
    auto t2 = Clock::now();
    renderer.RenderFrame(*engine_);
    glFinish();
    auto t3 = Clock::now();
    simMs += Ms(t0, t1);
    uiMs += Ms(t1, t2);
    drawMs += Ms(t2, t3);
    ++frames;
  }

  double simMs = 0, uiMs = 0, drawMs = 0;
  int frames = 0;

 private:
  fw::testing::TempDir dir_;
  std::unique_ptr<fw::Engine> engine_;
  long frame_ = 0;
};

struct Figures {
  double sim = 0, ui = 0, draw = 0;
  void Take(const Run& r) {
    sim = r.simMs / r.frames;
    ui = r.uiMs / r.frames;
    draw = r.drawMs / r.frames;
  }
};

// The start-up's phases on the main thread: window, renderer, boot scene, first draw.
struct StartupPhases {
  static constexpr int kCount = 4;
  double ms[kCount] = {}, cpuMs[kCount] = {};
  Clock::time_point start;
  double cpuStart = 0;
  int next = 0;
  void Begin() {
    start = Clock::now();
    cpuStart = ThreadCpuMs();
  }
  void End() {
    auto now = Clock::now();
    double cpu = ThreadCpuMs();
    ms[next] = Ms(start, now);
    cpuMs[next++] = cpu - cpuStart;
    start = now;
    cpuStart = cpu;
  }
};
StartupPhases gStartup;

std::unique_ptr<fw::GlWindow> gWindow;
std::unique_ptr<fw::Renderer> gRenderer;
Figures gMenu, gGame;

void Report(benchmark::State& state, const Run& r) {
  state.counters["sim_ms"] = r.simMs / r.frames;
  state.counters["ui_ms"] = r.uiMs / r.frames;
  state.counters["draw_ms"] = r.drawMs / r.frames;
}

void BM_MenuFrame(benchmark::State& state) {
  Run run("Menu");
  run.RunTo(1.0);  // past the first frames' one-off work
  for (auto _ : state) run.Frame(*gRenderer);
  Report(state, run);
  gMenu.Take(run);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);

// The level's first press is allowed after 4 s: squat, jump, tuck into the flip,
// open out; the measured frames are those in the air.
void BM_GameFlipFrame(benchmark::State& state) {
  using K = fw::InputEvent::Kind;
  Run run("Game");
  run.RunTo(4.5);
  run.Control(K::ControlDown, "ActionButton");
  run.RunTo(4.8);
  run.Control(K::ControlUp, "ActionButton");
  run.RunTo(5.1);
  run.Control(K::ControlDown, "ActionButton");
  for (auto _ : state) run.Frame(*gRenderer);
  run.Control(K::ControlUp, "ActionButton");
  Report(state, run);
  gGame.Take(run);
}
BENCHMARK(BM_GameFlipFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

// From the program's start: GL context, renderer and fonts, engine, the boot
// scene, its first frame, drawn and finished. The Java VM and the analytics
// database start beside them, as the runners start them.
double FirstFrameMs() {
  fw::JavaBridge::Prestart();
  static fw::testing::TempDir bootData;  // a first launch: no database yet
  fw::PrestartAnalyticsDb(bootData.path() / "analytics.db");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  fw::RegisterPlatformComponents(fw::ComponentRegistry::Global());
  RegisterGameComponents(fw::ComponentRegistry::Global());
  gStartup.Begin();
  gWindow = fw::GlWindow::Offscreen(kWidth, kHeight);
  gStartup.End();
  gRenderer = std::make_unique<fw::Renderer>(kAssets);
  gStartup.End();
  Run boot("Boot", bootData.path());
  gStartup.End();
  boot.Frame(*gRenderer);
  gStartup.End();
  return Ms(kProgramStart, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
  double firstFrame = FirstFrameMs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("menu: sim %.3f ms, ui %.3f ms, draw %.3f ms a frame\n", gMenu.sim, gMenu.ui,
              gMenu.draw);
  std::printf("game during a flip: sim %.3f ms, ui %.3f ms, draw %.3f ms a frame\n", gGame.sim,
              gGame.ui, gGame.draw);
  std::printf("frame sim+ui ms: %.3f\n", std::max(gMenu.sim + gMenu.ui, gGame.sim + gGame.ui));
  std::printf("frame draw ms: %.3f\n", std::max(gMenu.draw, gGame.draw));
  const StartupPhases& p = gStartup;
  std::printf(
      "start-up ms (main thread's processor ms): window %.1f (%.1f), renderer %.1f (%.1f), boot "
      "scene %.1f (%.1f), first draw %.1f (%.1f)\n",
      p.ms[0], p.cpuMs[0], p.ms[1], p.cpuMs[1], p.ms[2], p.cpuMs[2], p.ms[3], p.cpuMs[3]);
  std::printf("first frame ms: %.1f\n", firstFrame);
  gRenderer.reset();
  gWindow.reset();
  return 0;
}
