// The level play controller's single instance, its loss and win paths.
#include "level/game_manager.h"

#include "platform/engine.h"
#include "platform/log.h"

void GameManager::Describe(fw::TypeBuilder<GameManager>& t) {
  t.Operation("changeCanPress", &GameManager::changeCanPress);
}

void GameManager::Awake() {
  fw::Handle<GameManager>& registered = *instance;
  if (!registered)
    registered = this;
  else if (registered.get() != this)
    fw::Destroy(gameObject());
}

void GameManager::GameWin() {
  GameEndWin = true;
  ShowGameWin();
}

void GameManager::GameOver() {
  GameEnd = true;
  ShowGameOver();
}

void GameManager::changeCanPress() { canPress = true; }

// Placeholder until the win screen sequence is built.
void GameManager::ShowGameWin() { fw::Log::Info("ShowGameWin"); }

// Placeholder until the lose screen sequence is built.
void GameManager::ShowGameOver() { fw::Log::Info("ShowGameOver"); }
