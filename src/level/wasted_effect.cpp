// The crash colour fade's single instance and its start.
#include "level/wasted_effect.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace Yarrow {

void WastedEffect::Awake() {
  if (*instance_) {
    fw::DestroyImmediate(gameObject());
    return;
  }
  *instance_ = this;
}

// Placeholder until the fade itself is built.
void WastedEffect::StartWastedEffect() { fw::Log::Info("StartWastedEffect"); }

}  // namespace Yarrow
