// The crash colour fade of the game scene (its one instance): fades the shared
// post-processing colorize colour in over one second of game time. Main thread.
#pragma once

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/post_processing.h"
#include "platform/routine.h"
#include "platform/shared.h"

namespace Yarrow {

class WastedEffect : public fw::Component {
  FW_COMPONENT(WastedEffect)
 public:
  static void Describe(fw::TypeBuilder<WastedEffect>& t);

  // The registered effect controller; empty when its scene is gone.
  static fw::Handle<WastedEffect> Instance() { return *instance_; }

  fw::PostProcessProfile postFxSettings;  // holds the colorize colour written here

  void Awake() override;
  void Start() override;  // clears the colour for the new level
  void StartWastedEffect();

 private:
  fw::PostProcessSettings& Settings() const;  // scene error when unset
  fw::Routine Fade();

  static inline fw::Shared<fw::Handle<WastedEffect>> instance_{};
  const float lerpDuration = 1;  // game seconds
};

}  // namespace Yarrow
