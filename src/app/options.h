// The `fennwick` command line: every flag of both runners, checked in one place
// so a wrong argument stops the program before anything starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/screenshot.h"

namespace fw::app {

// A wrong argument or input script: one line for stderr; the program exits 2.
// A wrong argument or input script. The message is cut to a sane length, since
// it echoes what the user gave.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message);
};

// `--set-pref KEY=VALUE`: a float when VALUE has a decimal point or an exponent.
struct PrefSetting {
  std::string key;
  bool isFloat = false;
  int intValue = 0;
  float floatValue = 0;
};

struct Options {
  bool help = false;
  bool headless = false;
  std::string scene = "Boot";
  int frames = 0;  // from --frames N, or --seconds S as round(S * 60)
  std::filesystem::path dataDir;
  std::filesystem::path assets;
  std::filesystem::path inputFile;             // empty: no script
  std::filesystem::path traceFile;             // empty: no trace
  std::filesystem::path frameTimesFile;        // empty: no frame times
  std::filesystem::path saveReplay;            // empty: the last attempt is not written
  std::vector<ScreenshotRequest> screenshots;  // --screenshot SECONDS FILE, repeatable
  std::filesystem::path remoteConfig;          // empty: remote-config.json in the data folder
  std::filesystem::path adNetwork;             // empty: ad-network.json in the data folder
  std::vector<std::string> watches;
  std::vector<PrefSetting> prefs;
  uint64_t seed = 1;
  std::string clock = "2026-01-01T12:00:00";  // checked by the runner once TZ is set
  std::string tz = "UTC";
  std::string deviceModel = "Desktop";
  std::string reachability = "wifi";
  bool developmentBuild = FW_DEVELOPMENT_BUILD;
};

// Reads an environment variable; nullptr when unset.
using GetEnv = std::function<const char*(const char*)>;

// `args` without the program name. Throws UsageError. The data folder is
// --data-dir, else $FENNWICK_DATA_DIR, else $XDG_DATA_HOME/fennwick, else
// $HOME/.local/share/fennwick; the assets folder is --assets, else the source tree's.
Options ParseOptions(const std::vector<std::string>& args, const GetEnv& getEnv);

// The help text, ending in a newline.
const char* Usage();

}  // namespace fw::app
