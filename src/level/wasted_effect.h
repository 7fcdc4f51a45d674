// The crash colour fade of the game scene (its one instance). Main thread.
#pragma once

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/shared.h"

namespace Yarrow {

class WastedEffect : public fw::Component {
  FW_COMPONENT(WastedEffect)
 public:
  static void Describe(fw::TypeBuilder<WastedEffect>&) {}

  // The registered effect controller; empty when its scene is gone.
  static fw::Handle<WastedEffect> Instance() { return *instance_; }

  void Awake() override;
  void StartWastedEffect();

 private:
  static inline fw::Shared<fw::Handle<WastedEffect>> instance_{};
};

}  // namespace Yarrow
