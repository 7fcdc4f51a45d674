// The frame counter: the mean of the per-frame rates over each measuring
// interval of real time, shown on a text label. It survives scene changes.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/ui/text.h"

class FPS : public fw::Component {
  FW_COMPONENT(FPS)
 public:
  static void Describe(fw::TypeBuilder<FPS>& t);

  fw::Handle<fw::Text> fpsText;
  float updateInterval = 1.0f;  // seconds of real time

  void Start() override;
  // Measures, then writes the label (a missing label is a scene error).
  void Update() override;

 private:
  float accumulated = 0;  // sum of 1 / frame time in this interval
  float frames = 0;
  float timeRemaining = 0;
  float fps = 15;        // shown until the first interval ends
  float lastSample = 0;  // real time of the previous frame
};
