// Target-zone sampling and the win.
#include "player/foot_checker.h"

#include "level/game_manager.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/time.h"

void FootChecker::Describe(fw::TypeBuilder<FootChecker>& t) {
  t.Field("counter", &FootChecker::counter).Field("completed", &FootChecker::completed);
}

void FootChecker::OnTriggerStay(fw::Collider& other) {
  if (!other.gameObject().CompareTag("Legs")) return;
  float now = fw::Time::time();
  // Strictly more than the delay must pass. SavedTime starts at 0, so nothing counts in the first
  // 2 s of game time; a sample at 2.5 s blocks others until after 4.5 s.
  if (!(now - SavedTime > DelayTime)) return;
  SavedTime = now;
  fw::Log::Info("Land In read Zone");
  ++counter;
  if (counter == 2 && !(*GameManager::instance)->GameEnd && !completed) {
    // Set before the win call, so this zone cannot report a second win.
    completed = true;
    IncreaseLevel();
    counter = 0;
  }
}

void FootChecker::IncreaseLevel() { (*GameManager::instance)->GameWin(); }
