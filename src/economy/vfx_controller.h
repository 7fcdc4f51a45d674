// The effects chooser: replaces the effect objects on screen (tagged "Effects")
// with a chosen background effect and star effect, and sets how many stars the
// star reveal shows. Nothing is spawned until an operation asks. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/prefab.h"

class vfxController : public fw::Component {
  FW_COMPONENT(vfxController)
 public:
  // Scene fields: the five star styles and bgFxTemplates; the choices are
  // declared too (Start resets them). Operations: the four changes and PlayStarFX.
  static void Describe(fw::TypeBuilder<vfxController>& t);

  std::vector<fw::Prefab> starFx01Templates, starFx02Templates, starFx03Templates,
      starFx04Templates, starFx05Templates;
  std::vector<fw::Handle<fw::GameObject>> DesStarFxObjs;  // found by the last PlayStarFX
  std::vector<fw::Prefab> bgFxTemplates;                  // index 0: no background effect
  int32_t currentStarImage = 0;                           // 0-4: the style array
  int32_t currentStarFx = 0;                              // index in that array
  int32_t currentLevel = 3;                               // stars given to the reveal
  int32_t currentBgFx = 1;

  void Start() override;

  void ChangedStarImage(int32_t i);
  void ChangedStarFX(int32_t i);
  void ChangedLevel(int32_t i);
  void ChangedBgFx(int32_t i);
  // Destroys the effects on screen, spawns the chosen ones at their templates'
  // own places and hands currentLevel to the star reveal (which it does not
  // restart). An index past an array's end is a scene error.
  void PlayStarFX();

 private:
  const std::vector<fw::Prefab>* StyleArray() const;
};
