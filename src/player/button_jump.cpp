// The action button's two shared events and the press gate.
#include "player/button_jump.h"

#include "level/game_manager.h"

void ButtonJump::Raise(const fw::Event<>& e) {
  if (e.empty()) return;
  GameManager* controller = GameManager::instance->get();
  if (controller && controller->canPress) e.Invoke();
}

// Clears the handlers so that none survives the scene.
void ButtonJump::OnDestroy() {
  OnPointerDown->Clear();
  OnPointerUp->Clear();
}
