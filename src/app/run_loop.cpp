// Start-up, the frame loop and the end of a run, the same for every backend.
#include "app/run_loop.h"

#include <fmt/format.h>

#include <memory>
#include <optional>

#include "app/engine_setup.h"
#include "app/frame_times.h"
#include "app/input_script.h"
#include "app/save_replay.h"
#include "platform/log.h"
#include "platform/trace.h"

namespace fw::app {

namespace {

std::unique_ptr<Engine> StartEngine(const EngineConfig& config) {
  try {
    return std::make_unique<Engine>(config);
  } catch (const std::exception& e) {
    throw UsageError(e.what());  // the trace file could not be made
  }
}

}  // namespace

int Run(const Options& o, Backend& backend) {
  CheckClock(o);
  std::optional<InputScript> script;
  if (!o.inputFile.empty()) script = InputScript::Load(o.inputFile);
  std::optional<FrameTimes> times;
  if (!o.frameTimesFile.empty()) times.emplace(o.frameTimesFile);

  EngineConfig config = ConfigFrom(o);
  try {
    backend.Configure(config);
  } catch (const StartupError& e) {
    fmt::print(stderr, "fennwick: {}\n", e.what());
    return 1;
  }
  std::unique_ptr<Engine> engine = StartEngine(config);
  ApplyFlags(*engine, o);
  try {
    engine->LoadSceneNow(o.scene);
  } catch (const std::exception& e) {
    Log::EngineError(fmt::format("cannot load the first scene: {}", e.what()));
    return 1;
  }

  int scriptFrame = 1;
  for (int frame = 1; backend.PumpEvents(*engine) && !engine->quitRequested(); ++frame) {
    FrameTimes::Stopwatch watch;
    double now = backend.Now();
    if (o.frames > 0 && now > FrameRealTime(o.frames)) break;
    // Script times are real seconds: enter every scripted frame that is due by now.
    bool scriptGoesOn = true;
    for (; script && scriptGoesOn && FrameRealTime(scriptFrame) <= now; ++scriptFrame)
      scriptGoesOn = script->Play(*engine, scriptFrame);
    if (!scriptGoesOn) break;
    engine->RunFrame(now);  // a paused engine only lets the clock tick
    double simMs = watch.Lap();
    double uiMs = backend.Present(*engine, now);
    double drawMs = watch.Lap() - uiMs;
    backend.Idle(*engine);
    if (times) times->Write(frame, watch.Total(), simMs, uiMs, drawMs);
  }
  backend.Finish(*engine);
  engine->Quit();
  backend.Close(*engine);
  bool replayWritten = SaveReplay(o);
  // Output that could not be written (each reported when it failed) fails the run.
  bool written = replayWritten && !engine->trace().failed() && !backend.failed();
  if (times && !times->Close()) written = false;
  return written ? 0 : 1;
}

}  // namespace fw::app
