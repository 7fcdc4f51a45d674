// Play allocates nothing: a winning attempt at level 0 (take-off, flips, thuds,
// a pickup, the landing and the win) counted with the benchmarks' counting
// operator new, once an earlier attempt has warmed the routine frames, which
// are kept across engines. A program of its own, as that operator new is the
// whole program's.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/input_script.h"
#include "boot/register_components.h"
#include "level/game_manager.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "support/allocation_counter.h"

namespace {

struct Attempt {
  bool won = false;
  int playFrames = 0;         // frames from the first press allowed to the win
  long long allocations = 0;  // in those frames
};

Attempt Play(const std::string& script) {
  std::istringstream in(script);
  fw::app::InputScript input = fw::app::InputScript::Parse(in, "level_00.txt");
  fw::EngineConfig c;
  c.assets = FW_SOURCE_ASSETS;
  fw::Engine engine(c);
  fw::Log::SetEnabled(false);
  engine.prefs().SetInt("SelectedLevel", 0);
  // A player who has played before: the first coin of all stores a new key.
  engine.prefs().SetInt("Fennwick_COINS", 0);
  engine.LoadSceneNow("Game");
  Attempt a;
  for (int frame = 1; frame <= 60 * 30 && engine.activeSceneName() == "Game"; ++frame) {
    input.Play(engine, frame);
    GameManager* gm = GameManager::instance->get();
    bool playing = gm && gm->canPress && !gm->GameEndWin;
    long long before = fw::bench::Allocations();
    engine.RunFrame(fw::app::FrameRealTime(frame));
    if (!playing || engine.activeSceneName() != "Game") continue;
    a.allocations += fw::bench::Allocations() - before;
    ++a.playFrames;
  }
  a.won = engine.activeSceneName() == "GameWin";
  return a;
}

TEST(PlayAllocationsTest, AWinningAttemptAllocatesNothingOncePlayHasWarmed) {
  fw::ComponentRegistry& r = fw::ComponentRegistry::Global();
  fw::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
  std::ifstream in(std::string(FW_TEST_FIXTURES) + "/wins/level_00.txt");
  std::stringstream script;
  script << in.rdbuf();
  ASSERT_TRUE(in) << "no winning script for level 0";

  Attempt warmUp = Play(script.str());
  ASSERT_TRUE(warmUp.won);
  Attempt a = Play(script.str());
  ASSERT_TRUE(a.won);
  EXPECT_GT(a.playFrames, 60);  // at least a second of play
  EXPECT_EQ(a.allocations, 0);
}

}  // namespace
