// The main menu: the highest level reached, the menu music, the way to the level
// map, the game and the shop, and the sound switch. Its operations are bound to
// the screen's buttons. Main thread.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/ui/text.h"

class MenuManager : public fw::Component {
  FW_COMPONENT(MenuManager)
 public:
  static void Describe(fw::TypeBuilder<MenuManager>& t);

  fw::Handle<fw::Text> CurrentLevelText;  // the highest level reached
  fw::Handle<fw::Text> MusicText;         // the sound button's caption
  int CurrentLevel = 0;                   // stored "Level", read at start
  bool Debug = false;  // the play button stores LevelNum as "Level" and opens the game directly
  int LevelNum = 0;

  void Start() override;

  void LoadLevel();  // the level map, or the game in a debug start
  void Restart();
  void Home();
  void Shop();
  void PlayButtonSound();  // the click, unless muted
  void RateUS() { PlayButtonSound(); }
  void MoreGames() { PlayButtonSound(); }
  void Share() { PlayButtonSound(); }
  // Toggles the stored mute switch; the caption names the state after the toggle.
  void MuteSound();
};
