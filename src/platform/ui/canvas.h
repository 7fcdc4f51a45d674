// A canvas: the root of a tree of screen controls, scaled to the screen. Its
// rectangle is the whole screen; one canvas unit is `scaleFactor()` pixels,
// chosen so the reference resolution always fits on the screen, which keeps
// every control laid out inside it on screen at any window size. Main thread.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/draw_list.h"

namespace fw {

class Canvas : public Drawn<DrawKind::Canvas> {
  FW_COMPONENT(Canvas)
 public:
  // Scene fields: referenceResolution, sortingOrder.
  static void Describe(TypeBuilder<Canvas>& t);

  Vec2 referenceResolution{720, 1280};
  int sortingOrder = 0;  // higher draws later (on top); ties by creation order

  // Pixels per canvas unit: min(screen width / reference width, screen height / reference height).
  float scaleFactor() const;
  // The canvas size in canvas units (the screen divided by the scale factor).
  Vec2 size() const;

  // Turns on hit-testing of screen controls for pointer events (ui/layout.h).
  void Awake() override;
};

}  // namespace fw
