// The level play controller: the one instance of the game scene that the figure,
// the action button and the target zone report to. Main thread.
#pragma once

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/shared.h"

class GameManager : public fw::Component {
  FW_COMPONENT(GameManager)
 public:
  static void Describe(fw::TypeBuilder<GameManager>& t);

  // The registered controller; empty when its scene is gone.
  static inline fw::Shared<fw::Handle<GameManager>> instance{};

  bool canPress = false;    // the action button forwards presses only while set
  bool GameEnd = false;     // the level is lost; the target zone refuses a win
  bool GameEndWin = false;  // the level is won

  void Awake() override;

  void GameWin();   // GameEndWin, then the win sequence
  void GameOver();  // GameEnd, then the lose sequence
  void changeCanPress();

 private:
  void ShowGameWin();
  void ShowGameOver();
};
