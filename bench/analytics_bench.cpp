// Analytics cost on the main thread: one event (stamped, handed to the writer
// thread), amortised over many, and a frame of an empty scene that sends 10
// events, with the database in a temporary data folder and no trace (as the game
// runs); the traced figures follow for tests and testers.
// The output ends with "analytics event cost us: X" and
// "analytics frame with 10 events us: Y".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/analytics/analytics.h"
#include "platform/engine.h"
#include "test_support/temp_dir.h"

namespace {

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
      case 0: sdk().AddDesignEvent("Playtime", static_cast<float>(i)); break;
      case 1:
        sdk().AddProgressionEvent(fw::ProgressionStatus::Complete, "Level3", "Time", "", 42);
        break;
      case 2: sdk().AddResourceEvent(fw::ResourceFlow::Sink, "Coin", 50, "StorePurchase", "x"); break;
      default:
        sdk().AddAdEvent(fw::AdAction::Show, fw::AdType::Interstitial, "applovin",
                         "Interstitial");
    }
  }
  void Flush() { sdk().Flush(); }

 private:
  fw::testing::TempDir dir_;
  std::unique_ptr<fw::Engine> engine_;
  long frame_ = 0;
};

double gEventUs[2], gFrameUs[2];

void BM_Event(benchmark::State& state) {
  bool traced = state.range(0);
  Launch launch(traced);
  long i = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) launch.Event(i++);
  double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                  .count();
  launch.Flush();  // the writer's share, off the main thread, is not counted
  gEventUs[traced] = us / static_cast<double>(i);
}
BENCHMARK(BM_Event)->Arg(0)->Arg(1)->Iterations(200000);

void BM_FrameWith10Events(benchmark::State& state) {
  bool traced = state.range(0);
  Launch launch(traced);
  long i = 0, frames = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int k = 0; k < 10; ++k) launch.Event(i++);
    launch.Frame();
    ++frames;
  }
  double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                  .count();
  launch.Flush();
  gFrameUs[traced] = us / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWith10Events)->Arg(0)->Arg(1)->Iterations(20000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("traced: analytics event cost us: %.2f; frame with 10 events us: %.2f\n",
              gEventUs[1], gFrameUs[1]);
  std::printf("analytics event cost us: %.2f\n", gEventUs[0]);
  std::printf("analytics frame with 10 events us: %.2f\n", gFrameUs[0]);
  return 0;
}
