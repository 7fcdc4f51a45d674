// Instant replay of the last attempt at a level. The level's presses of the
// action button are recorded by the index of the physics step that takes them
// (counted from the level's first step); REPLAY reloads that level and feeds the
// same presses at the same steps, so the deterministic figure does the same thing
// and ends the same way. A replay is watched, not played: the action button is
// hidden, a "REPLAY" badge shows, and it stores no progress, pays no coins and
// asks for no advert (other parts ask Playing()). The recording lives as long as
// the engine, across scene changes. Main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/handle.h"

struct ReplayPress {
  int step = 0;  // 1 = the level's first physics step
  bool down = true;
};

struct ReplayAttempt {
  int level = 0;
  int character = 0;
  std::vector<ReplayPress> presses;
};

class LevelReplay : public fw::Component {
  FW_COMPONENT(LevelReplay)
 public:
  static void Describe(fw::TypeBuilder<LevelReplay>& t);

  // In the level: records the attempt (or plays one back). On other screens the
  // component only offers Replay.
  bool record = false;
  fw::Handle<fw::GameObject> Badge;         // shown while a replay plays
  fw::Handle<fw::GameObject> ReplayButton;  // hidden while there is nothing to replay

  static bool Playing();
  // The attempt REPLAY would play; null before any attempt with a press.
  static const ReplayAttempt* LastAttempt();
  // The level a level scene builds: the replayed one while a replay plays.
  static int LevelToBuild(int selected);
  // The last attempt as an input script for a fresh headless run of the "Game"
  // scene: a comment line naming the level and the start flags, then the presses
  // at the real times that put each on its step. Empty when there is no attempt.
  static std::string AsInputScript();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  void Replay();  // bound to REPLAY

 private:
  void RecordDown() { Record(true); }
  void RecordUp() { Record(false); }
  void Record(bool down);

  int step_ = 0;     // physics steps of this level so far
  size_t next_ = 0;  // the next press to play back
};
