// The loading screen: a bar that fills in three stretches while the next scene
// loads, with a percentage label, and the go-ahead to the boot component when
// the bar is full. Its object's child 0 carries the bar's image, child 1 the label.
// Main thread.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class LoadingProgress : public fw::Component {
  FW_COMPONENT(LoadingProgress)
 public:
  static void Describe(fw::TypeBuilder<LoadingProgress>& t);

  fw::Handle<fw::Text> num;    // the percentage label, found at start
  fw::Handle<fw::Image> fill;  // the bar, found at start
  float _lastStepTime = 0;     // seconds of the last stretch

  void Start() override;
  void FixedUpdate() override;  // the "LOADING...N%" label

  // Starts the three stretches: to 0.3 over 2 s, to 0.98 over 1 s, to 1 over
  // _lastStepTime; then the go-ahead, when the boot scene's "GameInit" root is there.
  void Load();

 private:
  void GiveGoAhead();
};
