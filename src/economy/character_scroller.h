// The shop: every character template in one row of figures, the chosen one
// centred, enlarged and turning; sideways drags scroll the row, a release glides
// the nearest figure onto the centre, and the panel shows balance, price and the
// select, unlock or lock button. Main thread.
#pragma once

#include <vector>

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/prefab.h"
#include "platform/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class Character;

class CharacterScroller : public fw::Component {
  FW_COMPONENT(CharacterScroller)
 public:
  // Scene fields: the configuration and panel below; run-time state is declared
  // too, so that testers can watch it.
  static void Describe(fw::TypeBuilder<CharacterScroller>& t);

  float minScale = 1;
  float maxScale = 1.5f;
  float characterSpace = 3;      // world units between neighbours along x
  float moveForwardAmount = 2;   // world +z of a centred figure
  float swipeThresholdX = 5;     // pixels: smallest sideways travel that scrolls
  float swipeThresholdY = 30;    // pixels: largest vertical travel that still scrolls
  float rotateSpeed = 30;        // degrees per second
  float snapTime = 0.3f;         // seconds of the glide onto the centre
  float resetRotateSpeed = 180;  // degrees per second
  float scrollSpeedFactor = 0.25f;
  fw::Vec3 centerPoint;
  fw::Vec3 originalScale = fw::Vec3::one();
  fw::Vec3 originalRotation;  // Euler degrees

  fw::Handle<fw::Text> totalCoins;
  fw::Handle<fw::Text> priceText;
  fw::Handle<fw::Image> priceImg;
  fw::Handle<fw::Text> nameText;  // the centred character's name, under it; optional
  fw::Handle<fw::Button> selectButon;
  fw::Handle<fw::Button> unlockButton;
  fw::Handle<fw::Button> lockButton;
  // Placed on each figure not yet owned (named kLockBadge), so a player tells
  // them apart in the row; removed when the figure is bought. Optional.
  fw::Prefab lockBadge;
  static constexpr const char* kLockBadge = "LockBadge";

  std::vector<fw::Handle<fw::GameObject>> listCharacter;  // index = characterSequenceNumber
  fw::Handle<fw::GameObject> currentCharacter;
  fw::Handle<fw::GameObject> lastCurrentCharacter;
  fw::RoutineId rotateRoutine = 0;
  fw::Vec3 startPos, endPos;  // pixels
  float startTime = 0, endTime = 0;
  bool isCurrentCharacterRotating = false;
  bool hasMoved = false;

  // Plays the shop music and builds the row around the stored chosen index
  // (clamped). An empty character list is a scene error; the shop then shows
  // the balance only.
  void Start() override;
  void Update() override;

  // Bound to the panel's buttons.
  void UnlockButton();
  void SelectButton();
  void Exit();

  void MoveAndScale(fw::Transform& tf, fw::Vec3 moveVector);
  // Smallest |x - centre x|, the earlier figure on a tie; nullptr when the row is empty.
  fw::GameObject* FindCharacterNearestToCenter() const;
  // Moves the row by `snapDistance` along x over snapTime, never overshooting.
  fw::Routine SnapAndRotate(float snapDistance);
  void StartRotateCurrentCharacter();
  void StopRotateCurrentCharacter(bool resetRotation);
  fw::Routine CRRotateCharacter(fw::Handle<fw::Transform> charTf);
  // Turns back to originalRotation component by component, without wrapping.
  fw::Routine CRResetCharacterRotation(fw::Handle<fw::Transform> charTf);

 private:
  void BuildRow(int count);
  void Drag();
  void Release();
  void ShowPanel();
  void ShowButtons(const Character& c);
  Character& CurrentCharacterOf() const;
};
