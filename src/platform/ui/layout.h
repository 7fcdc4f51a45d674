// The screen controls of the current engine in drawing order, and hit-testing:
// canvases by sortingOrder then creation order; inside a canvas, depth first,
// a parent before its children, children in order. Later is on top. Main thread.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/ui/rect.h"

namespace fw {

class Canvas;
class Engine;
class GameObject;

struct ControlBox {
  GameObject* object;
  ScreenRect rect;  // pixels
  Vec2 scale;       // pixels per canvas unit in x and y, transform scales included
};

// Every active control object under an active canvas, in drawing order.
std::vector<ControlBox> ControlsInDrawOrder(Engine& engine);
// The same into `out`, whose storage is reused from frame to frame.
void ControlsInDrawOrder(Engine& engine, std::vector<ControlBox>& out);

// The topmost control under `pixel` that takes presses: one with an enabled
// Button, or an enabled Image or Text with raycastTarget on; nullptr when none.
// Installed with Input::SetHitTest.
GameObject* HitTestControls(Engine& engine, Vec2 pixel);

// The rectangle of `o` in pixels (see RectTransform); the whole screen when it
// is under no canvas.
ScreenRect ControlRect(const GameObject& o);
// Its width and height in canvas units, before transform scales.
Vec2 ControlUnitSize(const GameObject& o);

}  // namespace fw
