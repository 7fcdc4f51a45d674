// Control layout: rectangles from anchors, pivots and transform scales, the
// drawing order of canvases and their controls, and hit-testing.
#include "platform/ui/layout.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/render/draw_list.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace fw {

namespace {

// Canvas units to pixels, per axis: pixel = scale * unit + offset.
struct Affine {
  Vec2 scale, offset;
  Vec2 Apply(Vec2 p) const { return {scale.x * p.x + offset.x, scale.y * p.y + offset.y}; }
};

// Position and size in canvas units, before the affine's scales are applied.
struct UnitRect {
  float x, y, w, h;
};

// The rectangle of `o` in its parent's unit frame, and its pivot point.
UnitRect Place(const GameObject& o, const UnitRect& parent, Vec2* pivotPoint) {
  const auto* rt = o.GetComponent<RectTransform>();
  // An object without a RectTransform fills its parent's rectangle and scales about its centre.
  if (!rt) {
    *pivotPoint = {parent.x + parent.w / 2, parent.y + parent.h / 2};
    return parent;
  }
  // Anchors are fractions of the parent and sizeDelta is added to the span between them. In a
  // parent 720 wide at x = 0, anchors 0 and 1 with sizeDelta -40 give a width of 680; with pivot
  // 0.5 and no anchored offset the pivot is at 360, so the left edge is at 20.
  float minX = parent.x + rt->anchorMin.x * parent.w, maxX = parent.x + rt->anchorMax.x * parent.w;
  float minY = parent.y + rt->anchorMin.y * parent.h, maxY = parent.y + rt->anchorMax.y * parent.h;
  float w = maxX - minX + rt->sizeDelta.x, h = maxY - minY + rt->sizeDelta.y;
  Vec2 p{minX + (maxX - minX) * rt->pivot.x + rt->anchoredPosition.x,
         minY + (maxY - minY) * rt->pivot.y + rt->anchoredPosition.y};
  *pivotPoint = p;
  return {p.x - rt->pivot.x * w, p.y - rt->pivot.y * h, w, h};
}

// The object's local scale about `pivot`, after `a`.
Affine ScaledAbout(const Affine& a, const GameObject& o, Vec2 pivot) {
  // The offset is chosen so that the pivot keeps its pixel. With scale 2, offset 0, pivot 100 and
  // local scale 0.5, the new scale is 1 and the offset 100, so unit 100 still lands on pixel 200.
  Vec3 s = o.transform().localScale();
  return {
      {a.scale.x * s.x, a.scale.y * s.y},
      {a.scale.x * pivot.x * (1 - s.x) + a.offset.x, a.scale.y * pivot.y * (1 - s.y) + a.offset.y}};
}

ScreenRect ToPixels(const Affine& a, const UnitRect& r) {
  // A negative scale swaps the two corners, so the smaller coordinate and the absolute difference
  // keep the width and height from going negative.
  Vec2 p0 = a.Apply({r.x, r.y}), p1 = a.Apply({r.x + r.w, r.y + r.h});
  return {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x), std::abs(p1.y - p0.y)};
}

// The search starts at the object itself, so a canvas object finds its own Canvas.
const Canvas* CanvasOf(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
  return nullptr;
}

// A canvas's own frame: its rectangle in units and units to pixels.
void CanvasFrame(const Canvas& c, UnitRect* rect, Affine* a) {
  Vec2 size = c.size();
  float s = c.scaleFactor();
  *rect = {0, 0, size.x, size.y};
  *a = {{s, s}, {0, 0}};
}

// Walks from the canvas down to `o`, giving its unit rectangle and the affine that draws it.
const Canvas* Resolve(const GameObject& o, UnitRect* rect, Affine* a) {
  const Canvas* canvas = CanvasOf(o);
  if (!canvas) return nullptr;
  std::vector<const GameObject*> chain;
  // The canvas object is left out of the chain because CanvasFrame supplies its frame. The walk
  // must meet it, since CanvasOf found it among these same ancestors.
  for (const Transform* t = &o.transform(); &t->gameObject() != &canvas->gameObject();
       t = t->parent())
    chain.push_back(&t->gameObject());
  CanvasFrame(*canvas, rect, a);
  // Goes from the outermost object inwards, because each one is placed in the rectangle of its
  // parent.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Vec2 pivot;
    *rect = Place(**it, *rect, &pivot);
    *a = ScaledAbout(*a, **it, pivot);
  }
  return canvas;
}

// Adds the object before its children, which gives the drawing order. The starting canvas passes
// isCanvas so that its ready-made frame is used without being placed or scaled again.
void Collect(GameObject& o, const UnitRect& parent, const Affine& parentAffine, bool isCanvas,
             std::vector<ControlBox>& out) {
  // Leaves out the whole subtree, not just this object.
  if (!o.activeInHierarchy() || o.destroyed()) return;
  UnitRect r = parent;
  Affine a = parentAffine;
  if (!isCanvas) {
    Vec2 pivot;
    r = Place(o, parent, &pivot);
    a = ScaledAbout(parentAffine, o, pivot);
  }
  out.push_back({&o, ToPixels(a, r), a.scale});
  for (Transform* child : o.transform().children()) Collect(child->gameObject(), r, a, false, out);
}

// One enabled component that takes presses is enough; disabled ones are skipped.
bool TakesPresses(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
    if (auto* txt = dynamic_cast<const Text*>(c.get()); txt && txt->raycastTarget) return true;
    if (dynamic_cast<const Button*>(c.get())) return true;
  }
  return false;
}

}  // namespace

ScreenRect ControlRect(const GameObject& o) {
  UnitRect r;
  Affine a;
  if (!Resolve(o, &r, &a)) {
    const EngineConfig& c = o.engine().config();
    return {0, 0, static_cast<float>(c.screenWidth), static_cast<float>(c.screenHeight)};
  }
  return ToPixels(a, r);
}

Vec2 ControlUnitSize(const GameObject& o) {
  UnitRect r;
  Affine a;
  if (!Resolve(o, &r, &a)) {
    const EngineConfig& c = o.engine().config();
    return {static_cast<float>(c.screenWidth), static_cast<float>(c.screenHeight)};
  }
  return {r.w, r.h};
}

void ControlsInDrawOrder(Engine& engine, std::vector<ControlBox>& out) {
  thread_local std::vector<Canvas*> canvases;  // kept, so a warm frame allocates nothing
  canvases.clear();
  for (const DrawList::Entry& e : engine.Service<DrawList>().canvases()) {
    // The unchecked cast relies on the draw list keeping only Canvas components in this list.
    auto* canvas = static_cast<Canvas*>(e.component);
    if (!canvas->isActiveAndEnabled()) continue;
    Transform* parent = canvas->transform().parent();
    // The walk from the outer canvas reaches a nested one, so starting from it here as well would
    // list its controls twice.
    if (parent && CanvasOf(parent->gameObject())) continue;  // nested: laid out as a control
    canvases.push_back(canvas);
  }
  // A stable sort keeps canvases with equal sortingOrder in the order the draw list gave them.
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  out.clear();
  for (Canvas* canvas : canvases) {
    UnitRect r;
    Affine a;
    CanvasFrame(*canvas, &r, &a);
    Collect(canvas->gameObject(), r, a, true, out);
  }
}

std::vector<ControlBox> ControlsInDrawOrder(Engine& engine) {
  std::vector<ControlBox> out;
  ControlsInDrawOrder(engine, out);
  return out;
}

// Walks the drawing order backwards so the topmost control is tried first. A control that takes no
// presses does not block those beneath it, so a press on a label with raycastTarget off can reach
// the button behind it.
GameObject* HitTestControls(Engine& engine, Vec2 pixel) {
  std::vector<ControlBox> boxes = ControlsInDrawOrder(engine);
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
    if (it->rect.Contains(pixel) && TakesPresses(*it->object)) return it->object;
  return nullptr;
}

}  // namespace fw
