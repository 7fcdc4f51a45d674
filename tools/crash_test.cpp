// The crash test: a child process plays purchases and wins against the game's
// preferences store, one whole save after each, and is killed with SIGKILL at a
// random moment; after each kill the file must read back holding every value of
// the last save the child finished (or of the one it was making). The next
// child starts from what the file holds, as the game would after a crash.
// Prints its figures; exit status 1 on any lost or mixed value.
//
//   fennwick-crash-test [--kills N] [--seed S]     (default 50 kills, seed 1)
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/prefs_store.h"

namespace {

constexpr int kSkins = 8;

// State n as the game would leave it: coins spent on skins, levels won.
struct State {
  int n;
  int coins() const { return 100000 - 10 * n; }
  int level() const { return n; }
  int stars() const { return n % 4; }
  float playtime() const { return static_cast<float>(n) * 0.5f; }
};

std::string Skin(int i) { return "SKIN_" + std::to_string(i); }

// The child: from the stored state on, one save per state; tells the parent
// each finished save's n on `out`. Never returns.
[[noreturn]] void Play(const std::filesystem::path& dataDir, int out) {
  fw::Log::SetEnabled(false);
  fw::EngineConfig config;
  config.dataDir = dataDir;
  fw::Engine engine(config);
  for (int n = fw::Prefs::GetInt("Level", -1) + 1;; ++n) {
    State s{n};
    fw::Prefs::SetInt("Level", s.level());
    fw::Prefs::SetInt("SelectedLevel", s.level());
    fw::Prefs::SetInt("Stars", s.stars());
    fw::Prefs::SetFloat("PlaytimeGA", s.playtime());
    fw::Prefs::SetInt("Fennwick_COINS", s.coins());
    // The purchase is saved at once, as the wallet does, with all of the above.
    fw::Prefs::SetInt(Skin(n % kSkins), 1, true);
    if (::write(out, &n, sizeof n) != sizeof n) break;
  }
  ::_exit(1);
}

// What the file must hold after the last finished save `done` (-1: none).
bool Check(const std::filesystem::path& dataDir, int done, int& stored) {
  fw::PrefsStore store(dataDir / "prefs.json");
  stored = store.GetInt("Level", -1);
  if (stored < done || stored > done + 1) return false;  // lost a save, or invented one
  if (stored < 0) return true;
  State s{stored};
  bool ok = store.GetInt("SelectedLevel", -1) == s.level() &&
            store.GetInt("Stars", -1) == s.stars() &&
            store.GetFloat("PlaytimeGA", -1) == s.playtime() &&
            store.GetInt("Fennwick_COINS", -1) == s.coins();
  for (int i = 0; i < kSkins; ++i) ok = ok && store.GetInt(Skin(i), 0) == (i <= stored ? 1 : 0);
  for (const auto& entry : std::filesystem::directory_iterator(dataDir))
    ok = ok && entry.path().filename().string().find(".corrupt-") == std::string::npos;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int kills = 50;
  unsigned seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--kills") kills = std::atoi(argv[i + 1]);
    if (flag == "--seed") seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "fennwick-crash-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const std::filesystem::path dataDir = tmpl;

  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 100000);  // from its start: some before any save
  int done = -1, faults = 0, beforeAnySave = 0;
  long saves = 0;
  for (int k = 0; k < kills; ++k) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return 1;
    pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
      ::close(pipeFds[0]);
      Play(dataDir, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    int n, before = done;
    while (::read(pipeFds[0], &n, sizeof n) == sizeof n) done = n;  // the last it finished
    ::close(pipeFds[0]);
    saves += done - before;
    beforeAnySave += done == before;
    int stored = -1;
    if (!WIFSIGNALED(status) || !Check(dataDir, done, stored)) {
      ++faults;
      std::fprintf(stderr, "kill %d: last finished save %d; the file holds %d, or mixed values%s\n",
                   k + 1, done, stored,
                   WIFSIGNALED(status) ? "" : " (the child failed on its own)");
    }
    done = stored;  // the next child goes on from what the file holds
  }
  std::filesystem::remove_all(dataDir);
  std::printf(
      "crash test: %d kills, %ld saves finished, %d kills before a child's first save, "
      "%d faults (a lost, mixed or unreadable state)\n",
      kills, saves, beforeAnySave, faults);
  return faults == 0 ? 0 : 1;
}
