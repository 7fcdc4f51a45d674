// The preferences file on any bytes: it reads, or it is moved aside, and the
// store then works. (Saving is left out: its fsync would make each run slow.)
#include "fuzz_support.h"
#include "platform/prefs_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fw;
  fuzz::Setup();
  const std::filesystem::path folder = fuzz::Scratch() / "prefs";
  std::filesystem::remove_all(folder);  // no corrupt-N piling up between runs
  fuzz::WriteFile(folder / "prefs.json", fuzz::Bytes(data, size));
  PrefsStore store(folder / "prefs.json");
  (void)store.GetInt("Level");
  (void)store.GetFloat("PlaytimeGA");
  store.SetInt("Level", 7);
  if (store.GetInt("Level") != 7) __builtin_trap();
  return 0;
}
