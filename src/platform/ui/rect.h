// A screen control's rectangle: anchors in the parent's rectangle (0..1), a
// pivot, an offset and a size in canvas units. The pixel rectangle follows from
// the parent's, so controls move and stretch with the screen. Main thread.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace fw {

// Pixels, origin bottom-left, y up.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool operator==(const ScreenRect&) const = default;
};

// The layout of one control in its parent, in canvas units:
//   anchor box  = parent rect between anchorMin and anchorMax (fractions of its size)
//   size        = anchor box size + sizeDelta
//   pivot point = anchor box point at `pivot` + anchoredPosition
//   rect        = size placed so that its own `pivot` point sits on the pivot point.
// Equal anchors give a fixed-size control pinned to that point of the parent;
// anchors (0,0)-(1,1) with sizeDelta (0,0) fill the parent. The object's local
// scale (x, y) then scales the control and its children about the pivot.
// A control object without a RectTransform fills its parent.
class RectTransform : public Component {
  FW_COMPONENT(RectTransform)
 public:
  // Scene fields: anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta.
  static void Describe(TypeBuilder<RectTransform>& t);

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // The drawn rectangle in screen pixels (canvas scale and transform scales
  // applied); the whole screen when the object is under no canvas.
  ScreenRect screenRect() const;
  // Width and height in canvas units, before transform scales.
  Vec2 rectSize() const;
};

}  // namespace fw
