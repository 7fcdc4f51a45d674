// The boot component: starts the analytics SDK, fixes the frame rate, loads the
// next scene in the background and lets it appear once the go-ahead is given.
// Main thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/routine.h"

class GameInit : public fw::Component {
  FW_COMPONENT(GameInit)
 public:
  // The root object the loading screen looks up to give the go-ahead.
  static constexpr std::string_view kRootName = "GameInit";

  static void Describe(fw::TypeBuilder<GameInit>& t);

  float ForceEnterGameCd = 5;  // the app-open protection time, copied at start; for reference
  std::string nextScene;       // set in the scene
  bool isNext = false;         // the go-ahead: the background load may activate the scene

  void Awake() override;
  void Start() override;

  // Gives the go-ahead and, when the configuration protects the app-open advert,
  // closes the ad manager's start-up window for it. Repeatable.
  void LoadNext();
  void DestroyAd() { LoadNext(); }
  // Loads `nextScene` with activation held until the go-ahead and 0.9 progress.
  fw::Routine LoadSceneAsync();
};
