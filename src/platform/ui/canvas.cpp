// The canvas: its scale factor from the screen size, and hit-testing switched on.
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/layout.h"

namespace fw {

// Fits the reference resolution to the configured screen and, on waking, installs the hit test for
// controls.
void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("referenceResolution", &Canvas::referenceResolution, Limits::Above(0))
      .Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFactor() const {
  const EngineConfig& c = gameObject().engine().config();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  // The smaller ratio fits both axes: a 1920x1080 screen with a 720x1280 reference gives min(2.67,
  // 0.84375) = 0.84375, and size() is then about 2276x1280 units.
  return std::min(static_cast<float>(c.screenWidth) / referenceResolution.x,
                  static_cast<float>(c.screenHeight) / referenceResolution.y);
}

Vec2 Canvas::size() const {
  const EngineConfig& c = gameObject().engine().config();
  float s = scaleFactor();
  return {static_cast<float>(c.screenWidth) / s, static_cast<float>(c.screenHeight) / s};
}

void Canvas::Awake() { gameObject().engine().input().SetHitTest(&HitTestControls); }

}  // namespace fw
