// Recording and playing back a level's presses by physics step.
#include "level/level_replay.h"

#include <fmt/format.h>

#include <cmath>

#include "level/game_manager.h"
#include "platform/engine.h"
#include "platform/frame_clock.h"
#include "platform/prefs.h"
#include "platform/shared.h"
#include "player/button_jump.h"

namespace {

struct ReplayState {
  ReplayAttempt current;  // the level being played now
  ReplayAttempt last;     // the latest attempt with a press
  bool hasLast = false;
  bool pending = false;  // REPLAY was pressed: the next level scene plays `last`
  bool playing = false;
};
fw::Shared<ReplayState> gState{};

constexpr const char* kLevelScene = "Game";
constexpr size_t kRoomForPresses = 64;

// The real time at which a fresh headless run enters the frame that runs physics
// step `step`: frame n is at n / 60 s, and its steps run while the time gathered
// holds one, exactly as the engine counts them (at time scale 1).
double FrameTimeOfStep(int step) {
  fw::FrameClock clock;
  int steps = 0;
  for (int frame = 1;; ++frame) {
    clock.BeginFrame(frame / 60.0, 1);
    while (clock.NextStep())
      if (++steps == step) return frame / 60.0;
  }
}

}  // namespace

void LevelReplay::Describe(fw::TypeBuilder<LevelReplay>& t) {
  t.Field("record", &LevelReplay::record)
      .Field("Badge", &LevelReplay::Badge)
      .Field("ReplayButton", &LevelReplay::ReplayButton)
      .Operation("Replay", &LevelReplay::Replay);
}

bool LevelReplay::Playing() { return gState->playing; }

const ReplayAttempt* LevelReplay::LastAttempt() {
  return gState->hasLast ? &gState->last : nullptr;
}

int LevelReplay::LevelToBuild(int selected) {
  return gState->playing ? gState->last.level : selected;
}

void LevelReplay::Awake() {
  if (!record) return;
  ReplayState& s = *gState;
  s.playing = s.pending && s.hasLast;
  s.pending = false;
}

void LevelReplay::Start() {
  ReplayState& s = *gState;
  if (ReplayButton) ReplayButton->SetActive(s.hasLast);
  if (Badge) Badge->SetActive(record && s.playing);
  if (!record || s.playing) return;
  s.current = {};
  // Room for an attempt's presses made now, so that recording one allocates nothing in play.
  s.current.presses.reserve(kRoomForPresses);
  s.last.presses.reserve(kRoomForPresses);
  if (fw::Handle<GameManager> level = *GameManager::instance) s.current.level = level->CurrentLevel;
  s.current.character = fw::Prefs::GetInt("CURRENT_CHARACTER", 0);
  ButtonJump::OnPointerDown->Add(this, &LevelReplay::RecordDown);
  ButtonJump::OnPointerUp->Add(this, &LevelReplay::RecordUp);
}

void LevelReplay::OnDestroy() {
  ButtonJump::OnPointerDown->Remove(this, &LevelReplay::RecordDown);
  ButtonJump::OnPointerUp->Remove(this, &LevelReplay::RecordUp);
}

// Runs before the figure's own step (this object comes first in the level), so a
// press played here is taken in this very step, as the recorded one was.
void LevelReplay::FixedUpdate() {
  if (!record) return;
  ++step_;
  ReplayState& s = *gState;
  if (!s.playing) return;
  const std::vector<ReplayPress>& presses = s.last.presses;
  for (; next_ < presses.size() && presses[next_].step == step_; ++next_)
    (presses[next_].down ? *ButtonJump::OnPointerDown : *ButtonJump::OnPointerUp).Invoke();
}

// A press between steps is taken by the next step.
void LevelReplay::Record(bool down) {
  ReplayState& s = *gState;
  s.current.presses.push_back({step_ + 1, down});
  s.last = s.current;
  s.hasLast = true;
  if (ReplayButton) ReplayButton->SetActive(true);  // the lose screen can offer it now
}

void LevelReplay::Replay() {
  ReplayState& s = *gState;
  if (!s.hasLast) return;
  s.pending = true;
  gameObject().engine().LoadScene(kLevelScene);
}

std::string LevelReplay::AsInputScript() {
  const ReplayState& s = *gState;
  if (!s.hasLast) return {};
  const ReplayAttempt& a = s.last;
  std::string out = fmt::format(
      "# replay of level {}: fennwick --headless --scene Game --set-pref SelectedLevel={} "
      "--set-pref IsFirstInGame=0 --set-pref CURRENT_CHARACTER={} --input FILE\n",
      a.level, a.level, a.character);
  for (const ReplayPress& p : a.presses)
    out += fmt::format("{} {} ActionButton\n", FrameTimeOfStep(p.step), p.down ? "down" : "up");
  return out;
}
