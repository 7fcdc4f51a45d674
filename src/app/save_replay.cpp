// Writes the last attempt as an input script that `--input` plays back.
#include "app/save_replay.h"

#include <fmt/format.h>

#include <fstream>

#include "level/level_replay.h"
#include "platform/log.h"

namespace fw::app {

bool SaveReplay(const Options& o) {
  if (o.saveReplay.empty()) return true;
  std::string script = LevelReplay::AsInputScript();
  if (script.empty()) {
    // The runner's own line, like its summary: shown whatever the log switch says.
    fmt::print(stderr, "fennwick: warning: no attempt at a level to replay; {} not written\n",
               o.saveReplay.string());
    return true;
  }
  std::ofstream out(o.saveReplay, std::ios::trunc);
  out << script;
  if (!out.flush()) {
    Log::EngineError(fmt::format("cannot write the replay {}", o.saveReplay.string()));
    return false;
  }
  return true;
}

}  // namespace fw::app
