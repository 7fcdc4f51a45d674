// Parsing of the command line (flags in Usage()).
#include "app/options.h"

#include <fmt/format.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>
#include <system_error>

#include "platform/app_info.h"
#include "platform/json_reader.h"

namespace fw::app {

namespace {

// Turns the argument list into an Options value in one pass from left to right: ArgReader hands
// out the words, a flag takes its values from it, and small parsers convert the text or throw
// UsageError. Checks that need the whole command line, such as the run's length and the data
// folder, wait until the pass is over. A repeated single-value flag replaces the earlier value,
// while screenshots, watches and preferences accumulate.
constexpr const char* kUsage =
    "usage: fennwick [--headless] [flags]\n"
    "  --headless                  no window, no audio device; a virtual clock of 1/60 s a frame\n"
    "  --scene NAME                first scene (default Boot)\n"
    "  --seconds S | --frames N    length of the run, in real seconds or frames (one is needed)\n"
    "  --data-dir DIR              stored data (default $FENNWICK_DATA_DIR, else\n"
    "                              $XDG_DATA_HOME/fennwick or ~/.local/share/fennwick)\n"
    "  --assets DIR                scenes, templates and resources (default the shipped assets)\n"
    "  --input FILE                scripted input, one '<real-seconds> <action> [args]' a line\n"
    "  --trace FILE                write the run's trace, one JSON object a line\n"
    "  --frame-times FILE          write each frame's times as CSV rows\n"
    "                              frame,total_ms,sim_ms,ui_ms,draw_ms\n"
    "  --save-replay FILE          at exit, write the last attempt at a level as an input\n"
    "                              script for a fresh headless run of --scene Game\n"
    "  --screenshot SECONDS FILE   write a PNG of the frame at that real time (repeatable)\n"
    "  --remote-config FILE        remote configuration values (JSON object), instead of\n"
    "                              remote-config.json in the data folder\n"
    "  --ad-network FILE           local ad network settings (JSON), instead of ad-network.json\n"
    "                              in the data folder; headless runs have no ad network without "
    "one\n"
    "  --watch OBJECT/PATH:Component.field   trace each change of a field (repeatable)\n"
    "  --set-pref KEY=VALUE        store a preference before the first scene (repeatable;\n"
    "                              a value with '.' or an exponent is a float)\n"
    "  --seed N                    seed of the random generator (default 1)\n"
    "  --clock YYYY-MM-DDTHH:MM:SS virtual wall clock at launch (default 2026-01-01T12:00:00)\n"
    "  --tz ZONE                   time zone, e.g. Europe/Berlin (default UTC)\n"
    "  --device-model M            device model (default Desktop)\n"
    "  --reachability wifi|cellular|none   network reachability (default wifi)\n"
    "  --development-build 0|1     override the build's development flag\n"
    "  --help                      this text\n";

// Frames of a run: bounded so frame numbers stay in int range.
constexpr double kMaxFrames = INT_MAX;

// Takes the whole text or nothing: from_chars stops at the first character it cannot use, so the
// end check makes "12x" a nullopt instead of 12. Leading spaces and a plus sign are refused, and
// the locale has no influence. A floating-point result may still be inf or nan, so those callers
// test isfinite themselves.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The key ends at the first '=' and may not be empty. The spelling of the value picks its type:
// "3" is stored as the integer 3, "3.0" and "3e2" as the floats 3 and 300. An empty value goes
// down the integer path and is refused there.
PrefSetting ParsePref(const std::string& request) {
  auto eq = request.find('=');
  if (eq == std::string::npos || eq == 0)
    throw UsageError(fmt::format("--set-pref expects KEY=VALUE, got \"{}\"", request));
  PrefSetting p;
  p.key = request.substr(0, eq);
  std::string_view value = std::string_view(request).substr(eq + 1);
  p.isFloat = value.find_first_of(".eE") != std::string_view::npos;
  if (p.isFloat) {
    auto f = ParseNumber<float>(value);
    if (!f || !std::isfinite(*f))
      throw UsageError(fmt::format("--set-pref {}: \"{}\" is not a float", p.key, value));
    p.floatValue = *f;
  } else {
    auto i = ParseNumber<int>(value);
    if (!i)
      throw UsageError(fmt::format("--set-pref {}: \"{}\" is not a 32-bit integer", p.key, value));
    p.intValue = *i;
  }
  return p;
}

int ParseFrames(const std::string& text) {
  auto n = ParseNumber<int>(text);
  if (!n || *n < 0) throw UsageError(fmt::format("--frames expects a count, got \"{}\"", text));
  return *n;
}

int ParseSeconds(const std::string& text) {
  auto s = ParseNumber<double>(text);
  if (!s || !std::isfinite(*s) || *s < 0 || *s * 60 > kMaxFrames)
    throw UsageError(fmt::format("--seconds expects a length in seconds, got \"{}\"", text));
  return static_cast<int>(std::lround(*s * 60));
}

// A zone of the system's time-zone database: glibc silently reads an unknown one as UTC.
void CheckTimeZone(const std::string& zone) {
  // Joining an absolute path would replace the database prefix, and a ".." part would climb out of
  // it, so both are refused before the file is looked up. UTC skips the lookup and is accepted
  // even where no zone database is installed.
  std::filesystem::path p(zone);
  bool safe = p.is_relative();
  for (const auto& part : p) safe = safe && part != "..";
  std::error_code ec;
  if (zone != "UTC" && !(safe && std::filesystem::is_regular_file("/usr/share/zoneinfo" / p, ec)))
    throw UsageError(fmt::format("--tz: unknown time zone \"{}\"", zone));
}

// The first usable variable wins, and an empty one counts as unset. With only HOME=/h the result
// is /h/.local/share/fennwick. FENNWICK_DATA_DIR is taken as given, even when relative.
std::filesystem::path DefaultDataDir(const GetEnv& getEnv) {
  auto set = [&](const char* name) -> std::string {
    // The lookup gives null for an unset variable, and a std::string must not be built from null.
    const char* v = getEnv(name);
    return v ? v : "";
  };
  if (std::string dir = set("FENNWICK_DATA_DIR"); !dir.empty()) return dir;
  // The XDG rules ignore a relative value.
  if (std::string xdg = set("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
    return std::filesystem::path(xdg) / "fennwick";
  if (std::string home = set("HOME"); !home.empty())
    return std::filesystem::path(home) / ".local/share/fennwick";
  throw UsageError("no data folder: give --data-dir DIR or set FENNWICK_DATA_DIR");
}

// A cursor over the arguments. It holds a reference to the vector and returns references into it,
// so the vector must outlive the reader and stay unchanged while it is in use.
class ArgReader {
 public:
  explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}
  bool Done() const { return next_ >= args_.size(); }
  // Has no bounds check of its own: callers test Done first.
  const std::string& Next() { return args_[next_++]; }
  // Consumes the next word as the flag's value even when it starts with a dash, so `--frames -5`
  // reaches ParseFrames and is refused there with its own message.
  const std::string& Value(const std::string& flag) {
    if (Done() || args_[next_].empty()) throw UsageError(fmt::format("{} needs a value", flag));
    return Next();
  }

 private:
  const std::vector<std::string>& args_;
  size_t next_ = 0;
};

}  // namespace

UsageError::UsageError(const std::string& message)
    : std::runtime_error(Clip(message, 2 * kEchoLimit)) {}

const char* Usage() { return kUsage; }

Options ParseOptions(const std::vector<std::string>& args, const GetEnv& getEnv) {
  Options o;
  o.assets = FW_SOURCE_ASSETS;
  // Kept apart from o.frames so the checks after the loop can tell a missing flag from a given 0,
  // and can see when both were used.
  std::optional<int> seconds, frames;
  ArgReader in(args);
  while (!in.Done()) {
    const std::string& flag = in.Next();
    if (flag == "--help") {
      o.help = true;
    } else if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--scene") {
      o.scene = in.Value(flag);
    } else if (flag == "--seconds") {
      seconds = ParseSeconds(in.Value(flag));
    } else if (flag == "--frames") {
      frames = ParseFrames(in.Value(flag));
    } else if (flag == "--data-dir") {
      o.dataDir = in.Value(flag);
    } else if (flag == "--assets") {
      o.assets = in.Value(flag);
    } else if (flag == "--input") {
      o.inputFile = in.Value(flag);
    } else if (flag == "--trace") {
      o.traceFile = in.Value(flag);
    } else if (flag == "--frame-times") {
      o.frameTimesFile = in.Value(flag);
    } else if (flag == "--save-replay") {
      o.saveReplay = in.Value(flag);
    } else if (flag == "--screenshot") {
      // This flag takes two words, and the time has to be read before the file name.
      const std::string& when = in.Value(flag);
      auto at = ParseNumber<double>(when);
      if (!at || !std::isfinite(*at) || *at < 0)
        throw UsageError(fmt::format("--screenshot expects SECONDS FILE, got \"{}\"", when));
      std::filesystem::path file = in.Value(flag);
      std::error_code ec;
      // Tested now so a mistyped folder stops the program at once, not when the screenshot is due.
      // A bare file name has no parent path and skips the test.
      if (file.has_parent_path() && !std::filesystem::is_directory(file.parent_path(), ec))
        throw UsageError(
            fmt::format("--screenshot: no folder \"{}\"", file.parent_path().string()));
      o.screenshots.push_back({*at, file});
    } else if (flag == "--remote-config") {
      o.remoteConfig = in.Value(flag);
      std::error_code notFile;  // a name too long for the system is "not found" too
      if (!std::filesystem::is_regular_file(o.remoteConfig, notFile))
        throw UsageError(
            fmt::format("--remote-config: no such file \"{}\"", o.remoteConfig.string()));
    } else if (flag == "--ad-network") {
      o.adNetwork = in.Value(flag);
      if (!std::filesystem::is_regular_file(o.adNetwork))
        throw UsageError(fmt::format("--ad-network: no such file \"{}\"", o.adNetwork.string()));
    } else if (flag == "--watch") {
      o.watches.push_back(in.Value(flag));
    } else if (flag == "--set-pref") {
      o.prefs.push_back(ParsePref(in.Value(flag)));
    } else if (flag == "--seed") {
      const std::string& v = in.Value(flag);
      // For an unsigned type from_chars accepts no minus sign, so -1 is refused instead of
      // wrapping round to a huge seed.
      auto seed = ParseNumber<uint64_t>(v);
      if (!seed) throw UsageError(fmt::format("--seed expects a whole number, got \"{}\"", v));
      o.seed = *seed;
    } else if (flag == "--clock") {
      o.clock = in.Value(flag);
    } else if (flag == "--tz") {
      o.tz = in.Value(flag);
      CheckTimeZone(o.tz);
    } else if (flag == "--device-model") {
      o.deviceModel = in.Value(flag);
    } else if (flag == "--reachability") {
      o.reachability = in.Value(flag);
      // The parsed result is only tested here; Options keeps the text, and SdlBackend::Configure
      // parses it again.
      if (!AppInfo::ParseReachability(o.reachability))
        throw UsageError(fmt::format("--reachability expects wifi, cellular or none, got \"{}\"",
                                     o.reachability));
    } else if (flag == "--development-build") {
      const std::string& v = in.Value(flag);
      if (v != "0" && v != "1")
        throw UsageError(fmt::format("--development-build expects 0 or 1, got \"{}\"", v));
      o.developmentBuild = v == "1";
    } else {
      throw UsageError(fmt::format("unknown argument \"{}\"", flag));
    }
  }
  // Leaves before the checks below, so `--help` works without a run length or a data folder. The
  // other flags were still parsed, so a malformed one throws even beside --help.
  if (o.help) return o;
  if (seconds && frames) throw UsageError("give --seconds or --frames, not both");
  // A window runs until it is closed; a headless run needs a length.
  if (!seconds && !frames && o.headless) throw UsageError("a run needs --seconds S or --frames N");
  // With neither flag a windowed run gets 0, which Run reads as no limit.
  o.frames = seconds ? *seconds : (frames ? *frames : 0);
  // The environment is consulted only when no flag named the folder, so --data-dir works even with
  // HOME unset.
  if (o.dataDir.empty()) o.dataDir = DefaultDataDir(getEnv);
  return o;
}

}  // namespace fw::app
