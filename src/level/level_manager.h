// The level map: reads the stored progress when it starts, unlocks and labels
// the buttons of the levels reached, puts the player marker on the highest, and
// opens the game on a tap on an unlocked button (storing "SelectedLevel").
// Level buttons are tagged "Levelbutton", named by their level index, carry a
// collider and a LevelSelect; child 0 is the face, 1 the lock marker, 2 the
// number label. Main thread.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/ui/text.h"

class LevelManager : public fw::Component {
  FW_COMPONENT(LevelManager)
 public:
  static void Describe(fw::TypeBuilder<LevelManager>& t);

  fw::Handle<fw::Text> CurrentLevelText;           // the highest level reached
  fw::Handle<fw::GameObject> Player;               // the marker
  std::vector<fw::Handle<fw::GameObject>> Levels;  // the buttons, by level index
  int HighestLevel = 0;                            // stored "Level", read at start

  void Start() override;
  void Update() override;  // taps on the buttons

  // Unlocks buttons 0..HighestLevel (those that exist) and moves the marker onto
  // the highest one when it exists.
  void SetLevel();
  void OpenShop();

 private:
  void Unlock(int index);
  void TapAt(fw::Vec2 screenPosition);
};
