// Analytics cost on the main thread: one event (stamped, handed to the writer
// thread), amortised over many, and a frame of an empty scene that sends 10
// events, with the database in a temporary data folder and no trace (as the game
// runs); the traced figures follow for tests and testers, and the cost of
// opening the database at boot.
// The output ends with "analytics event cost us: X" and
// "analytics frame with 10 events us: Y", in the main thread's CPU time (wall
// time is printed before them: on a busy machine it mostly measures the queue
// for a core).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/analytics/analytics.h"
#include "platform/engine.h"
#include "test_support/temp_dir.h"

namespace {

// The main thread's own CPU time: the cost it pays, whatever else the machine runs.
double ThreadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// One launch with the local SDK initialised and a session running.
class Launch {
 public:
  explicit Launch(bool traced) {
    fw::EngineConfig c;
    c.assets = FW_SOURCE_ASSETS;
    c.dataDir = dir_.path();
    if (traced) c.tracePath = dir_.path() / "trace.jsonl";
    engine_ = std::make_unique<fw::Engine>(c);
    sdk().Initialize();
    sdk().StartSession();
  }
  ~Launch() { engine_->Quit(); }
  fw::AnalyticsSdk& sdk() { return engine_->analytics(); }
  void Frame() { engine_->RunFrame(++frame_ / 60.0); }
  // The four kinds of event in turn.
  void Event(long i) {
    switch (i % 4) {
      case 0:
        sdk().AddDesignEvent("Playtime", static_cast<float>(i));
        break;
      case 1:
        sdk().AddProgressionEvent(fw::ProgressionStatus::Complete, "Level3", "Time", "", 42);
        break;
      case 2:
        sdk().AddResourceEvent(fw::ResourceFlow::Sink, "Coin", 50, "StorePurchase", "x");
        break;
      default:
        sdk().AddAdEvent(fw::AdAction::Show, fw::AdType::Interstitial, "applovin", "Interstitial");
    }
  }
  void Flush() { sdk().Flush(); }

 private:
  fw::testing::TempDir dir_;
  std::unique_ptr<fw::Engine> engine_;
  long frame_ = 0;
};

double gEventUs[2], gFrameUs[2];          // main-thread CPU time
double gEventWallUs[2], gFrameWallUs[2];  // wall time, for comparison

void BM_Event(benchmark::State& state) {
  bool traced = state.range(0);
  Launch launch(traced);
  long i = 0;
  auto start = std::chrono::steady_clock::now();
  double cpuStart = ThreadCpuUs();
  for (auto _ : state) launch.Event(i++);
  double cpu = ThreadCpuUs() - cpuStart;
  double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  launch.Flush();  // the writer's share, off the main thread, is not counted
  gEventUs[traced] = cpu / static_cast<double>(i);
  gEventWallUs[traced] = us / static_cast<double>(i);
}
BENCHMARK(BM_Event)->Arg(0)->Arg(1)->Iterations(200000);

void BM_FrameWith10Events(benchmark::State& state) {
  bool traced = state.range(0);
  Launch launch(traced);
  long i = 0, frames = 0;
  auto start = std::chrono::steady_clock::now();
  double cpuStart = ThreadCpuUs();
  for (auto _ : state) {
    for (int k = 0; k < 10; ++k) launch.Event(i++);
    launch.Frame();
    ++frames;
  }
  double cpu = ThreadCpuUs() - cpuStart;
  double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  launch.Flush();
  gFrameUs[traced] = cpu / static_cast<double>(frames);
  gFrameWallUs[traced] = us / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWith10Events)->Arg(0)->Arg(1)->Iterations(20000);

// Initialize opens (or makes) the database on the main thread, once, at boot.
double gOpenMs[2];  // fresh, existing
void BM_Open(benchmark::State& state) {
  fw::testing::TempDir dir;
  double ms[2] = {0, 0};
  long n = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir.path() / "data");
    for (int existing = 0; existing < 2; ++existing) {
      fw::EngineConfig c;
      c.assets = FW_SOURCE_ASSETS;
      c.dataDir = dir.path() / "data";
      fw::Engine engine(c);
      auto start = std::chrono::steady_clock::now();
      engine.analytics().Initialize();
      ms[existing] +=
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
    }
    ++n;
  }
  for (int i = 0; i < 2; ++i) gOpenMs[i] = ms[i] / static_cast<double>(n);
}
BENCHMARK(BM_Open)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("wall time: event %.2f us, frame with 10 events %.2f us\n", gEventWallUs[0],
              gFrameWallUs[0]);
  std::printf("traced: event %.2f us, frame with 10 events %.2f us (wall %.2f, %.2f)\n",
              gEventUs[1], gFrameUs[1], gEventWallUs[1], gFrameWallUs[1]);
  std::printf("analytics open ms: %.2f fresh, %.2f existing\n", gOpenMs[0], gOpenMs[1]);
  std::printf("analytics event cost us: %.2f\n", gEventUs[0]);
  std::printf("analytics frame with 10 events us: %.2f\n", gFrameUs[0]);
  return 0;
}
