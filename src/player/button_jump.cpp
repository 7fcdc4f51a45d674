// The action button's two shared events and the press gate.
#include "player/button_jump.h"

#include "level/game_manager.h"

bool ButtonJump::Raise(const fw::Event<>& e) {
  if (e.empty()) return false;
  GameManager* controller = GameManager::instance->get();
  if (!controller || !controller->canPress) return false;
  e.Invoke();
  return true;
}

void ButtonJump::PointerWentDown() {
  if (!Raise(*OnPointerDown)) return;
  if (GameManager* controller = GameManager::instance->get()) controller->PressCounted();
}

// Clears the handlers so that none survives the scene.
void ButtonJump::OnDestroy() {
  OnPointerDown->Clear();
  OnPointerUp->Clear();
}
