// The win screen's start and button operations.
#include "level/game_win_scene.h"

#include <string>

#include "economy/sound_manager.h"
#include "platform/engine.h"
#include "platform/prefs.h"

// Shows the stored "SelectedLevel", or 0 when nothing is stored, and starts the win music as the
// screen opens. The three operations then leave it by loading a scene each. None of them writes
// the preference, so the number shown is also the one Next hands on to the game scene.
void GameWinScene::Describe(fw::TypeBuilder<GameWinScene>& t) {
  t.Field("CurrentLevelText", &GameWinScene::CurrentLevelText)
      .Operation("Next", &GameWinScene::Next)
      .Operation("Menu", &GameWinScene::Menu)
      .Operation("Shop", &GameWinScene::Shop);
}

void GameWinScene::Start() {
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  sound.PlayMusic(sound.GameWin, true);
  CurrentLevelText->text = std::to_string(fw::Prefs::GetInt("SelectedLevel", 0));
}

void GameWinScene::Next() { gameObject().engine().LoadScene("Game"); }
void GameWinScene::Menu() { gameObject().engine().LoadScene("Menu"); }
void GameWinScene::Shop() { gameObject().engine().LoadScene("Shop"); }
