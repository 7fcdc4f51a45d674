// fennwick-lab: plays a grid of input scripts on the "Game" scene's levels in
// headless runs spread over forked worker processes (class statics belong to
// the process, so one engine per thread would share them; each plays a level's
// standing before the first press once and forks every attempt from there), and reports how
// many win, crash or end undecided, the winning scripts, and an SVG picture of
// the outcome over two timing axes.
//
// A script is: press at P; release after the hold H; press again T after the
// release (the tuck); release it after the tuck length L.
#include <SDL.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "boot/register_components.h"
#include "lab_picture.h"
#include "landing_probe.h"
#include "level/game_manager.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "platform/trace.h"
#include "player/player_bf.h"

namespace {

namespace fs = std::filesystem;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr const char* kUsage =
    "usage: fennwick-lab (--level N | --all) [flags]\n"
    "  --level N            the level to try (its SelectedLevel)\n"
    "  --all                every level of the Game scene, one line each\n"
    "  --press S            real time of the first press (default 5.0)\n"
    "  --hold A:B:STEP      hold before the release (default 0.05:0.6:0.05)\n"
    "  --tuck A:B:STEP      tuck press after the release (default 0:0.75:0.05)\n"
    "  --length A:B:STEP    tuck length (default 0.1:1.5:0.1)\n"
    "  --seconds S          real seconds an attempt may take before it is undecided (default 16)\n"
    "  --jobs N             worker processes (default: one per core)\n"
    "  --assets DIR         assets folder (default the shipped assets)\n"
    "  --svg FILE           picture of the outcome; with --all, FILE gets _NN before its "
    "extension\n"
    "  --axes X,Y           the picture's axes among hold, tuck, length (default length,tuck)\n"
    "  --fixtures DIR       write one winning script per level to DIR/level_NN.txt\n"
    "  --list               every attempt's outcome and clean landing, not only the wins\n"
    "  --landings           play each attempt on to 2 s after its landing and report, per\n"
    "                       level, clean landings, how many stand, the worst sway and the\n"
    "                       largest joint gaps\n"
    "  --quiet              no list of winning scripts\n"
    "  --fresh              every attempt from a fresh engine, not forked at the first press\n"
    "                       (slower; the same outcomes)\n";

enum class Outcome : char { None = 0, Win = 'W', Crash = 'C', Undecided = 'U' };

struct Axis {
  double min, max, step;
  int Count() const { return static_cast<int>(std::floor((max - min) / step + 1e-6)) + 1; }
  // Rounded to the millisecond, the script's resolution.
  double At(int i) const { return std::round((min + i * step) * 1000) / 1000; }
};

enum AxisId { kHold = 0, kTuck = 1, kLength = 2 };
constexpr const char* kAxisNames[] = {"hold", "tuck", "length"};

struct Options {
  bool all = false;
  int level = -1;
  double press = 5.0;
  Axis axes[3] = {{0.05, 0.60, 0.05}, {0, 0.75, 0.05}, {0.1, 1.5, 0.1}};
  double seconds = 16;
  int jobs = 0;
  fs::path assets = FW_SOURCE_ASSETS;
  fs::path svg;
  AxisId xAxis = kLength, yAxis = kTuck;
  fs::path fixtures;
  bool list = false;
  bool quiet = false;
  bool landings = false;
  bool fresh = false;
};

// ---- Command line ----

double ParseDouble(std::string_view text, std::string_view flag) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    throw UsageError(fmt::format("{} expects a number, got \"{}\"", flag, text));
  return v;
}

Axis ParseAxis(const std::string& text, std::string_view flag) {
  size_t a = text.find(':'), b = text.rfind(':');
  if (a == std::string::npos || a == b)
    throw UsageError(fmt::format("{} expects MIN:MAX:STEP, got \"{}\"", flag, text));
  Axis axis{ParseDouble(text.substr(0, a), flag), ParseDouble(text.substr(a + 1, b - a - 1), flag),
            ParseDouble(text.substr(b + 1), flag)};
  if (axis.step <= 0 || axis.max < axis.min || axis.min < 0 || axis.Count() > 1000)
    throw UsageError(fmt::format("{}: need 0 <= MIN <= MAX, STEP > 0, at most 1000 values", flag));
  return axis;
}

AxisId ParseAxisName(std::string_view name) {
  for (int i = 0; i < 3; ++i)
    if (name == kAxisNames[i]) return static_cast<AxisId>(i);
  throw UsageError(fmt::format("--axes names hold, tuck or length, not \"{}\"", name));
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  bool levelGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw UsageError(flag + " needs a value");
      return argv[++i];
    };
    if (flag == "--all") {
      o.all = true;
    } else if (flag == "--level") {
      double v = ParseDouble(value(), flag);
      if (v < 0 || v != std::floor(v) || v > 10000)
        throw UsageError("--level expects 0, 1, 2, ...");
      o.level = static_cast<int>(v);
      levelGiven = true;
    } else if (flag == "--press") {
      o.press = ParseDouble(value(), flag);
      if (o.press < 0 || o.press > 60) throw UsageError("--press expects 0 to 60 seconds");
    } else if (flag == "--hold") {
      o.axes[kHold] = ParseAxis(value(), flag);
    } else if (flag == "--tuck") {
      o.axes[kTuck] = ParseAxis(value(), flag);
    } else if (flag == "--length") {
      o.axes[kLength] = ParseAxis(value(), flag);
    } else if (flag == "--seconds") {
      o.seconds = ParseDouble(value(), flag);
      if (o.seconds <= 0 || o.seconds > 600) throw UsageError("--seconds expects 0 to 600");
    } else if (flag == "--jobs") {
      double v = ParseDouble(value(), flag);
      if (v < 1 || v != std::floor(v) || v > 1024) throw UsageError("--jobs expects 1 to 1024");
      o.jobs = static_cast<int>(v);
    } else if (flag == "--assets") {
      o.assets = value();
    } else if (flag == "--svg") {
      o.svg = value();
    } else if (flag == "--axes") {
      std::string v = value();
      size_t comma = v.find(',');
      if (comma == std::string::npos) throw UsageError("--axes expects X,Y");
      o.xAxis = ParseAxisName(v.substr(0, comma));
      o.yAxis = ParseAxisName(v.substr(comma + 1));
      if (o.xAxis == o.yAxis) throw UsageError("--axes needs two different axes");
    } else if (flag == "--fixtures") {
      o.fixtures = value();
    } else if (flag == "--list") {
      o.list = true;
    } else if (flag == "--quiet") {
      o.quiet = true;
    } else if (flag == "--landings") {
      o.landings = true;
    } else if (flag == "--fresh") {
      o.fresh = true;
    } else if (flag == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else {
      throw UsageError("unknown flag " + flag);
    }
  }
  if (o.all == levelGiven) throw UsageError("give either --level N or --all");
  if (o.jobs == 0) o.jobs = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
  return o;
}

// ---- One attempt ----

struct Attempt {
  double t[3];  // hold, tuck, length
};

std::string ScriptText(double press, const Attempt& a) {
  double up = press + a.t[kHold], tuck = up + a.t[kTuck], open = tuck + a.t[kLength];
  return fmt::format(
      "# hold {:.3f} s, tuck {:.3f} s after the release, tuck length {:.3f} s\n"
      "{:.3f} down ActionButton\n{:.3f} up ActionButton\n"
      "{:.3f} down ActionButton\n{:.3f} up ActionButton\n",
      a.t[kHold], a.t[kTuck], a.t[kLength], press, up, tuck, open);
}

// What an attempt came to, and where the feet first landed cleanly (metres
// behind the spawn point, along the figure's back; NaN without a clean landing).
struct Result {
  Outcome outcome = Outcome::None;
  float landing = NAN;
  int stars = 0;           // pickups collected by the end of the attempt
  LandingFigures figures;  // with --landings
};

float BehindSpawn(const PlayerBF& p, const GameManager& gm) {
  fw::Vec3 left = p.foot_rb_L->position(), right = p.foot_rb_R->position();
  fw::Vec3 feet = left + (right - left) * 0.5f;
  fw::Vec3 back = -p.transform().forward();
  return fw::Dot(feet - gm.SpawnPoint->transform().position(), back);
}

// One attempt in play, as the fennwick binary would run it: a declared win
// counts at once (nothing but the scene's end stops its sequence), a crash
// without a win ends the attempt.
class Run {
 public:
  Run(const Options& o, int level) : o_(o) {
    fw::EngineConfig config;
    config.assets = o.assets;
    engine_ = std::make_unique<fw::Engine>(config);
    fw::Log::SetEnabled(false);
    engine_->prefs().SetInt("SelectedLevel", level);
    engine_->LoadSceneNow("Game");
    fw::GameObject* figure = engine_->Find("Player");
    if (!figure || !figure->GetComponent<PlayerBF>())
      throw std::runtime_error("the Game scene has no \"Player\" with a PlayerBF");
    player_ = figure->GetComponent<PlayerBF>();
  }

  // Plays the frames before `end` (or to the attempt's last frame); true once decided.
  bool PlayUntil(fw::app::InputScript* script, int end) {
    int frames = static_cast<int>(std::lround(o_.seconds * 60));
    for (; frame_ <= frames && frame_ < end; ++frame_) {
      if (script) script->Play(*engine_, frame_);
      engine_->RunFrame(fw::app::FrameRealTime(frame_));
      if (Observe()) return true;
    }
    if (frame_ > frames && r_.outcome == Outcome::None) r_.outcome = Outcome::Undecided;
    return frame_ > frames;
  }

  const Result& result() const { return r_; }

 private:
  bool Observe() {
    GameManager* gm = GameManager::instance->get();
    if (!gm) {  // the scene went away without a win
      if (r_.outcome == Outcome::None) r_.outcome = Outcome::Undecided;
      return true;
    }
    if (o_.landings) {
      probe_.Observe(*player_, engine_->time());
      r_.figures = probe_.figures();
    }
    if (player_->nailedIt && std::isnan(r_.landing)) r_.landing = BehindSpawn(*player_, *gm);
    r_.stars = gm->Stars;
    if (gm->GameEndWin && r_.outcome != Outcome::Win) {
      r_.outcome = Outcome::Win;
      // The win screen would take the figure away before its landing's 2 s
      // are over: the outcome is counted, so the level stays to watch them.
      if (o_.landings) gm->StopAllCoroutines();
    }
    if (gm->GameEnd && !gm->GameEndWin) r_.outcome = Outcome::Crash;
    return r_.outcome != Outcome::None && (!o_.landings || probe_.Finished());
  }

  const Options& o_;
  std::unique_ptr<fw::Engine> engine_;
  const PlayerBF* player_ = nullptr;
  LandingProbe probe_;
  Result r_;
  int frame_ = 1;
};

fw::app::InputScript ParseScript(const std::string& text) {
  std::istringstream in(text);
  return fw::app::InputScript::Parse(in, "lab script");
}

// A fresh engine for the whole attempt.
Result Play(const Options& o, int level, const Attempt& a) {
  fw::app::InputScript script = ParseScript(ScriptText(o.press, a));
  Run run(o, level);
  run.PlayUntil(&script, INT_MAX);
  return run.result();
}

// The SDL audio thread dies in a fork but may hold the mixer's lock as it
// does; closing the device ends it. The mixer's own state stays, and nothing
// the game sees depends on the device's thread.
void CloseAudioDevices() {
  for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) SDL_CloseAudioDevice(id);
}

bool SingleThreaded() {
  return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()) == 1;
}

// Every attempt of a level stands still for the same frames before its first
// press: a worker plays them once per level and forks each attempt from there.
class Standing {
 public:
  Standing(const Options& o, int level) : level_(level), run_(o, level) {
    // The press as the scripts write it, to their millisecond.
    double press = ParseScript(ScriptText(o.press, Attempt{})).actions().front().time;
    decided_ = run_.PlayUntil(nullptr, fw::app::EntryFrame(press));
    CloseAudioDevices();
    if (!SingleThreaded()) throw std::runtime_error("a worker cannot fork with threads running");
  }

  int level() const { return level_; }

  // The attempt's result goes to `out`, which must be memory the fork shares.
  void Play(const Options& o, const Attempt& a, Result& out) {
    if (decided_) {
      out = run_.result();
      return;
    }
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      try {
        fw::app::InputScript script = ParseScript(ScriptText(o.press, a));
        run_.PlayUntil(&script, INT_MAX);
        out = run_.result();
      } catch (const std::exception&) {
        // left as None: the parent counts it as an attempt that failed to run
      }
      _exit(0);
    }
    waitpid(pid, nullptr, 0);
  }

 private:
  int level_;
  Run run_;
  bool decided_ = false;
};

// ---- The worker pool ----

struct Job {
  int level;
  Attempt attempt;
};

// Runs `work` in a child process (the parent never creates an engine: a fork
// must not copy the audio thread's locks) whose text output comes back here.
template <class F>
std::string InChild(F&& work) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    std::string out = work();
    if (write(fds[1], out.data(), out.size()) < 0) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the level check stopped abnormally");
  return out;
}

// Opens every level once and returns the first error its scene reports, so that
// a broken level is one message instead of one per attempt.
std::string CheckLevels(const Options& o, const std::vector<int>& levels) {
  return InChild([&] {
    char dir[] = "/tmp/fennwick-lab-XXXXXX";
    if (!mkdtemp(dir)) return std::string("cannot make a temporary folder");
    std::string error;
    for (int level : levels) {
      fw::EngineConfig config;
      config.assets = o.assets;
      config.tracePath = fs::path(dir) / "check.jsonl";
      {
        fw::Engine engine(config);
        fw::Log::SetEnabled(false);
        engine.prefs().SetInt("SelectedLevel", level);
        try {
          engine.LoadSceneNow("Game");
          for (int frame = 1; frame <= 2; ++frame) engine.RunFrame(fw::app::FrameRealTime(frame));
        } catch (const std::exception& e) {
          error = fmt::format("level {}: {}", level, e.what());
        }
        engine.trace().Flush();
      }
      std::ifstream trace(config.tracePath);
      for (std::string line; error.empty() && std::getline(trace, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.value("kind", "") == "error")
          error = fmt::format("level {}: {} {}: {}", level, j.value("object", ""),
                              j.value("callback", ""), j.value("message", ""));
      }
      if (!error.empty()) break;
    }
    fs::remove_all(dir);
    return error;
  });
}

// Workers take jobs from a shared counter and write results into shared memory.
std::vector<Result> RunJobs(const Options& o, const std::vector<Job>& jobs) {
  size_t bytes = sizeof(std::atomic<size_t>) + jobs.size() * sizeof(Result);
  void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) throw std::runtime_error("cannot map shared memory for the workers");
  auto* next = new (mem) std::atomic<size_t>(0);
  auto* results = reinterpret_cast<Result*>(next + 1);
  std::uninitialized_fill(results, results + jobs.size(), Result{});

  std::fflush(stdout);
  std::vector<pid_t> workers;
  for (int w = 0; w < o.jobs; ++w) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // no orphans when the lab is stopped
      // The levels were checked: the engine's error lines would repeat per attempt.
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
      std::optional<Standing> standing;
      for (size_t i; (i = next->fetch_add(1)) < jobs.size();) {
        try {
          if (o.fresh) {
            results[i] = Play(o, jobs[i].level, jobs[i].attempt);
            continue;
          }
          if (!standing || standing->level() != jobs[i].level) {
            standing.reset();
            standing.emplace(o, jobs[i].level);
          }
          standing->Play(o, jobs[i].attempt, results[i]);
        } catch (const std::exception&) {
          // left as None: the parent counts it as an attempt that failed to run
        }
      }
      _exit(0);
    }
    workers.push_back(pid);
  }
  for (pid_t pid : workers) waitpid(pid, nullptr, 0);
  std::vector<Result> out(results, results + jobs.size());
  munmap(mem, bytes);
  return out;
}

// ---- Reports ----

struct Grid {
  const Options& o;
  int Count(int axis) const { return o.axes[axis].Count(); }
  int Size() const { return Count(0) * Count(1) * Count(2); }
  int Index(int h, int t, int l) const { return (h * Count(1) + t) * Count(2) + l; }
  Attempt At(int index) const {
    int l = index % Count(2), t = index / Count(2) % Count(1), h = index / Count(2) / Count(1);
    return {{o.axes[0].At(h), o.axes[1].At(t), o.axes[2].At(l)}};
  }
  int Coord(int index, int axis) const {
    int c[3] = {index / Count(2) / Count(1), index / Count(2) % Count(1), index % Count(2)};
    return c[axis];
  }
};

void Count(lab::Tally& t, Outcome r) {
  t.win += r == Outcome::Win;
  t.crash += r == Outcome::Crash;
  t.undecided += r == Outcome::Undecided;
  t.failed += r == Outcome::None;
}

fs::path SvgPath(const Options& o, int level) {
  if (!o.all) return o.svg;
  fs::path p = o.svg;
  return p.replace_filename(
      fmt::format("{}_{:02}{}", p.stem().string(), level, p.extension().string()));
}

// Each cell gathers the third axis.
void WriteSvg(const Options& o, const Grid& g, int level, const std::vector<Result>& results) {
  auto axis = [&](AxisId id) {
    lab::PictureAxis a{kAxisNames[id], {}};
    for (int i = 0; i < g.Count(id); ++i) a.values.push_back(o.axes[id].At(i));
    return a;
  };
  lab::PictureAxis x = axis(o.xAxis), y = axis(o.yAxis);
  std::vector<lab::Tally> cells(x.values.size() * y.values.size());
  for (int i = 0; i < g.Size(); ++i)
    Count(cells[static_cast<size_t>(g.Coord(i, o.yAxis)) * x.values.size() +
                static_cast<size_t>(g.Coord(i, o.xAxis))],
          results[i].outcome);
  fs::path path = SvgPath(o, level);
  std::ofstream out(path);
  out << lab::Picture(level, x, y, cells);
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The winning script whose grid neighbours win most often: the one least
// sensitive to a frame's difference in timing.
std::optional<int> SteadiestWin(const Grid& g, const std::vector<Result>& results) {
  std::optional<int> best;
  int bestScore = -1;
  for (int i = 0; i < g.Size(); ++i) {
    if (results[i].outcome != Outcome::Win) continue;
    int c[3] = {g.Coord(i, 0), g.Coord(i, 1), g.Coord(i, 2)}, score = 0;
    for (int axis = 0; axis < 3; ++axis)
      for (int d : {-1, 1}) {
        int n[3] = {c[0], c[1], c[2]};
        n[axis] += d;
        if (n[axis] < 0 || n[axis] >= g.Count(axis)) continue;
        score += results[g.Index(n[0], n[1], n[2])].outcome == Outcome::Win;
      }
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

void WriteFixture(const Options& o, const Grid& g, int level, int index) {
  fs::create_directories(o.fixtures);
  fs::path path = o.fixtures / fmt::format("level_{:02}.txt", level);
  std::ofstream out(path);
  out << fmt::format("# A winning attempt at level {}, found by fennwick-lab.\n", level)
      << ScriptText(o.press, g.At(index));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Where clean landings land, and each winning script.
void PrintDetails(const Grid& g, const std::vector<Result>& results, bool all) {
  std::vector<float> landings;
  for (const Result& r : results)
    if (!std::isnan(r.landing)) landings.push_back(r.landing);
  std::sort(landings.begin(), landings.end());
  if (!landings.empty())
    fmt::print("  {} clean landings, {:.2f} to {:.2f} m behind the spawn point (median {:.2f})\n",
               landings.size(), landings.front(), landings.back(), landings[landings.size() / 2]);
  for (int i = 0; i < g.Size(); ++i) {
    const Result& r = results[i];
    if (r.outcome != Outcome::Win && !all) continue;
    Attempt a = g.At(i);
    const char* what = r.outcome == Outcome::Win     ? "win"
                       : r.outcome == Outcome::Crash ? "crash"
                                                     : "undecided";
    fmt::print("  {}: hold {:.2f} tuck {:.2f} length {:.2f}", what, a.t[0], a.t[1], a.t[2]);
    if (!std::isnan(r.landing)) fmt::print(", landed {:.2f} m behind", r.landing);
    if (r.stars) fmt::print(", {} stars", r.stars);
    const LandingFigures& f = r.figures;
    if (f.clean)
      fmt::print(", 2 s later {} (tilt {:.0f} deg, hips {:.2f} m, sway {:.0f} deg)",
                 f.standing ? "standing" : "down", f.tilt, f.hips, f.sway);
    fmt::print("\n");
  }
}

void PrintLandings(int level, const std::vector<Result>& results) {
  int clean = 0, standing = 0;
  float sway = 0, flight = 0, impact = 0;
  for (const Result& r : results) {
    const LandingFigures& f = r.figures;
    flight = std::max(flight, f.gapFlight);
    if (!f.clean) continue;
    ++clean;
    impact = std::max(impact, f.gapImpact);
    if (!f.standing) continue;
    ++standing;
    sway = std::max(sway, f.sway);
  }
  fmt::print(
      "level {} landings: {} clean, {} standing, sway {:.1f} deg, gap flight {:.1f} cm, "
      "impact {:.1f} cm\n",
      level, clean, standing, sway, flight * 100, impact * 100);
}

int LevelCount(const Options& o) {
  std::ifstream in(o.assets / "scenes/Game.json");
  nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  if (scene.is_discarded()) throw std::runtime_error("cannot read the Game scene");
  for (const auto& object : scene["objects"])
    for (const auto& c : object.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "GameManager") return static_cast<int>(c["Level"].size());
  throw std::runtime_error("the Game scene has no GameManager");
}

void RegisterComponents() {
  fw::ComponentRegistry& r = fw::ComponentRegistry::Global();
  fw::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
}

int Run(const Options& o) {
  Grid g{o};
  int count = LevelCount(o);
  if (!o.all && o.level >= count)
    throw UsageError(
        fmt::format("--level {}: the Game scene has levels 0 to {}", o.level, count - 1));
  std::vector<int> levels;
  if (o.all)
    for (int i = 0; i < count; ++i) levels.push_back(i);
  else
    levels.push_back(o.level);
  if (std::string error = CheckLevels(o, levels); !error.empty()) {
    fmt::print(stderr, "fennwick-lab: {}\n", error);
    return 1;
  }
  std::vector<Job> jobs;
  for (int level : levels)
    for (int i = 0; i < g.Size(); ++i) jobs.push_back({level, g.At(i)});
  std::vector<Result> all = RunJobs(o, jobs);

  int status = 0;
  for (size_t k = 0; k < levels.size(); ++k) {
    int level = levels[k];
    std::vector<Result> results(all.begin() + static_cast<long>(k) * g.Size(),
                                all.begin() + static_cast<long>(k + 1) * g.Size());
    lab::Tally t;
    for (const Result& r : results) Count(t, r.outcome);
    fmt::print("level {}: {} win, {} crash, {} undecided of {}\n", level, t.win, t.crash,
               t.undecided, t.total());
    if (t.failed) {
      fmt::print(stderr, "fennwick-lab: level {}: {} attempts failed to run\n", level, t.failed);
      status = 1;
    }
    if (o.landings) PrintLandings(level, results);
    if (!o.quiet && (!o.all || o.list)) PrintDetails(g, results, o.list);
    if (!o.svg.empty()) WriteSvg(o, g, level, results);
    if (!o.fixtures.empty()) {
      if (std::optional<int> best = SteadiestWin(g, results))
        WriteFixture(o, g, level, *best);
      else
        fmt::print(stderr, "fennwick-lab: level {} has no winning script for a fixture\n", level);
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options o = ParseOptions(argc, argv);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RegisterComponents();
    return Run(o);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "fennwick-lab: %s\n%s", e.what(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fennwick-lab: %s\n", e.what());
    return 1;
  }
}
