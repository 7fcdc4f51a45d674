// Input scripts on any bytes: a usage error naming the line, or a script that
// plays its first two seconds on an engine without objects.
#include <optional>
#include <sstream>

#include "app/input_script.h"
#include "app/options.h"
#include "fuzz_support.h"
#include "platform/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fw;
  fuzz::Setup();
  std::istringstream in{std::string(fuzz::Bytes(data, size))};
  std::optional<app::InputScript> script;
  try {
    script = app::InputScript::Parse(in, "fuzz.txt");
  } catch (const app::UsageError&) {
    return 0;
  }
  // A fresh engine: a script's frame numbers count from its start.
  Engine engine(EngineConfig{});
  for (int frame = 1; frame <= 120 && script->Play(engine, frame); ++frame)
    engine.RunFrame(app::FrameRealTime(frame));
  return 0;
}
