// The star reveal: shows the first star objects one after another, one every
// `delay` seconds of game time, as many as the stars stored for the last won
// level. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/shared.h"

class starFxController : public fw::Component {
  FW_COMPONENT(starFxController)
 public:
  // Scene fields: starFX, delay; run-time state is declared too, for watches.
  static void Describe(fw::TypeBuilder<starFxController>& t);

  // The most recently created reveal.
  static inline fw::Shared<fw::Handle<starFxController>> myStarFxController{};

  std::vector<fw::Handle<fw::GameObject>> starFX;  // at least three
  int32_t ea = 0;                                  // stars to reveal
  int32_t currentEa = 0;                           // stars revealed so far
  float delay = 0;                                 // seconds before each step
  float currentDelay = 0;
  bool isEnd = false;

  void Awake() override { *myStarFxController = this; }
  // Reads the stored "Stars" and starts the reveal.
  void Start() override;
  // One reveal step when the countdown runs out; the "down" arrow key replays.
  void Update() override;
  // Hides the first three stars and restarts the reveal (a scene error with fewer than three).
  void Reset();

 private:
  void Step();
};
