// The win screen: the win music, the next level's number, and the way on to the
// next level, the menu or the shop. Main thread.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/ui/text.h"

class GameWinScene : public fw::Component {
  FW_COMPONENT(GameWinScene)
 public:
  static void Describe(fw::TypeBuilder<GameWinScene>& t);

  fw::Handle<fw::Text> CurrentLevelText;  // stored "SelectedLevel": the level that comes next

  void Start() override;

  void Next();  // the game scene, which builds the stored level
  void Menu();
  void Shop();
};
