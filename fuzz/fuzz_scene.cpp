// The scene reader and builder on any bytes, as a scene and as a template it may
// instance (itself too): it loads, or one DataError; then two frames run.
#include "fuzz_support.h"
#include "platform/engine.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fw;
  fuzz::Setup();
  const std::filesystem::path assets = fuzz::Scratch() / "assets";
  fuzz::WriteFile(assets / "scenes/Fuzz.json", fuzz::Bytes(data, size));
  fuzz::WriteFile(assets / "prefabs/f.json", fuzz::Bytes(data, size));
  EngineConfig config;
  config.assets = assets;
  Engine& engine = fuzz::ReusedEngine(config);
  try {
    engine.LoadSceneNow("Fuzz");
  } catch (const DataError&) {
    return 0;
  }
  fuzz::NextFrame(engine);
  fuzz::NextFrame(engine);
  return 0;
}
