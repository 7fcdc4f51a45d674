// The headless run: options into the engine's configuration, the first scene,
// then frames 1..N at real time n/60 with the input script played before each.
#include "app/headless_runner.h"

#include <fmt/format.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "app/engine_setup.h"
#include "app/input_script.h"
#include "app/save_replay.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "platform/render/screenshot.h"
#include "platform/trace.h"

namespace fw::app {

namespace {

std::unique_ptr<Engine> StartEngine(const Options& o) {
  try {
    return std::make_unique<Engine>(ConfigFrom(o, true));
  } catch (const std::exception& e) {
    throw UsageError(e.what());  // the trace file could not be made
  }
}

void PrintSummary(const Engine& engine) {
  fmt::print("fennwick: ran {} frames, {} s of real time and {} s of game time; scene {}\n",
             engine.frameCount(), engine.realTime(), engine.time(), engine.activeSceneName());
}

}  // namespace

void ApplyTimeZone(const Options& options) {
  setenv("TZ", options.tz.c_str(), 1);
  tzset();
}

int RunHeadless(const Options& o) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // no audio device in headless runs
  CheckClock(o);
  std::optional<InputScript> script;
  if (!o.inputFile.empty()) script = InputScript::Load(o.inputFile);

  std::unique_ptr<Engine> engine = StartEngine(o);
  ApplyFlags(*engine, o);
  HeadlessScreenshots shots(o.screenshots, o.assets, engine->config().screenWidth,
                            engine->config().screenHeight);
  try {
    engine->LoadSceneNow(o.scene);
  } catch (const std::exception& e) {
    Log::EngineError(fmt::format("cannot load the first scene: {}", e.what()));
    return 1;
  }
  for (int frame = 1; frame <= o.frames; ++frame) {
    if (script && !script->Play(*engine, frame)) break;
    engine->RunFrame(FrameRealTime(frame));  // a paused engine only lets the clock tick
    shots.AfterFrame(*engine, FrameRealTime(frame));
    if (engine->quitRequested()) break;
  }
  shots.ReportMissed();
  engine->Quit();
  PrintSummary(*engine);
  bool replayWritten = SaveReplay(o);
  // Output that could not be written (each reported when it failed) fails the run.
  return replayWritten && !engine->trace().failed() && !shots.failed() ? 0 : 1;
}

}  // namespace fw::app
