// The level play controller: the one instance of the game scene that the figure,
// the action button and the target zone report to. It builds the chosen level,
// runs the introduction, stores the progress of a win and shows the lose screen.
// During play it shows a restart and a menu button, and after a clean landing
// outside the target zone it offers a restart once the figure has come to rest.
// Main thread.
#pragma once

#include <vector>

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/prefab.h"
#include "platform/routine.h"
#include "platform/shared.h"
#include "platform/ui/text.h"
#include "platform/virtual_camera.h"

class GameManager : public fw::Component {
  FW_COMPONENT(GameManager)
 public:
  static void Describe(fw::TypeBuilder<GameManager>& t);

  // The registered controller; empty when its scene is gone.
  static inline fw::Shared<fw::Handle<GameManager>> instance{};

  int CurrentLevel = 0;           // the level being played (stored "SelectedLevel", clamped)
  std::vector<fw::Prefab> Level;  // one template per level
  fw::Handle<fw::GameObject> MainPlayer;
  fw::Handle<fw::GameObject> SpawnPoint;  // found at start by its tag
  fw::Handle<fw::VirtualCamera> vcam2;    // frames the target zone during the introduction
  fw::Handle<fw::VirtualCamera> vMainCam;
  fw::Handle<fw::GameObject> GameOverUI, CrashText;
  fw::Handle<fw::Text> currentText;  // the level number
  fw::Handle<fw::GameObject> Tutorial;
  fw::Handle<fw::GameObject> PlayHUD;       // restart and menu buttons during play
  fw::Handle<fw::GameObject> RestartOffer;  // after a clean landing outside the zone
  int Stars = 0;

  // Presentation, set in the scene: the action button (hidden once the level is
  // decided), the win's celebration (a burst over the target zone and a caption)
  // and the crash's camera shake.
  fw::Handle<fw::GameObject> ActionButton;
  fw::Prefab winBurst;
  fw::Handle<fw::GameObject> WinText;
  float crashShake = 0;  // metres

  bool canPress = false;    // the action button forwards presses only while set
  bool GameEnd = false;     // the level is lost; the target zone refuses a win
  bool GameEndWin = false;  // the level is won

  void Awake() override;
  void Start() override;
  void Update() override;

  void GameWin();   // GameEndWin, then the win sequence
  void GameOver();  // GameEnd, then the lose sequence
  void CheckLevel();
  void CollectStars() { ++Stars; }
  void Reload();
  void Menu();
  void changeCanPress();
  // A press the action button forwarded to the figure.
  void PressCounted();

 private:
  int ClampedLevel(int selected) const;
  void CreateFigure(fw::GameObject& level);
  bool FeetOutsideZone() const;
  fw::Routine SwitchCamera();
  fw::Routine ShowGameWin();
  fw::Routine ShowGameOver();

  // The hips' position and game time at the last rest sample after a clean landing.
  bool restSampled_ = false;
  fw::Vec3 restPosition_;
  double restTime_ = 0;
  void Celebrate();
  void HideActionButton();
};
