// The main menu's start and button operations.
#include "level/menu_manager.h"

#include <string>

#include "economy/sound_manager.h"
#include "platform/engine.h"
#include "platform/prefs.h"

// Greets the player with the menu music and the stored progress, then serves the screen's buttons.
// Most operations only load a scene, and LoadLevel chooses between the level map and the game by
// the Debug flag. The sound operations share the sound manager's mute state: PlayButtonSound asks
// it before playing, and MuteSound flips it.
void MenuManager::Describe(fw::TypeBuilder<MenuManager>& t) {
  t.Field("CurrentLevelText", &MenuManager::CurrentLevelText)
      .Field("MusicText", &MenuManager::MusicText)
      .Field("Debug", &MenuManager::Debug)
      .Field("LevelNum", &MenuManager::LevelNum)
      .Field("CurrentLevel", &MenuManager::CurrentLevel)
      .Operation("LoadLevel", &MenuManager::LoadLevel)
      .Operation("Restart", &MenuManager::Restart)
      .Operation("Home", &MenuManager::Home)
      .Operation("Shop", &MenuManager::Shop)
      .Operation("PlayButtonSound", &MenuManager::PlayButtonSound)
      .Operation("RateUS", &MenuManager::RateUS)
      .Operation("MoreGames", &MenuManager::MoreGames)
      .Operation("Share", &MenuManager::Share)
      .Operation("MuteSound", &MenuManager::MuteSound);
}

void MenuManager::Start() {
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  sound.PlayMusic(sound.Menu, true);
  CurrentLevel = fw::Prefs::GetInt("Level", 0);
  CurrentLevelText->text = std::to_string(CurrentLevel);
}

void MenuManager::LoadLevel() {
  if (Debug) {
    fw::Prefs::SetInt("Level", LevelNum);
    gameObject().engine().LoadScene("Game");
  } else {
    gameObject().engine().LoadScene("LevelSelector");
  }
}

void MenuManager::Restart() { gameObject().engine().LoadScene("Game"); }
void MenuManager::Home() { gameObject().engine().LoadScene("Menu"); }
void MenuManager::Shop() { gameObject().engine().LoadScene("Shop"); }

void MenuManager::PlayButtonSound() {
  Yarrow::SoundManager& sound = *Yarrow::SoundManager::Instance();
  // RateUS, MoreGames and Share consist of this call alone, so while muted they do nothing.
  if (sound.IsMuted()) return;
  sound.PlaySound(sound.button, true, 1);
}

void MenuManager::MuteSound() {
  // Read once before the toggle, since the caption is chosen from the old state: muted before
  // means "MUSIC ON" now.
  bool wasMuted = Yarrow::SoundManager::Instance()->IsMuted();
  MusicText->text = wasMuted ? "MUSIC ON" : "MUSIC OFF";
  // Clicks before the toggle, so switching the sound off is still heard while switching it on is
  // silent. Swapping the two calls would reverse that.
  PlayButtonSound();
  Yarrow::SoundManager::Instance()->ToggleMute();
}
