// Screen-control layout and hit-testing: canvas scaling, rectangles from
// anchors at several screen sizes, transform scales, the topmost control under
// a pointer, and pointer-ups going to the control that got the down.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"
#include "test_support/engine_lab.h"

namespace {

using fw::ScreenRect;
using fw::Vec2;

// Builds small control trees on a test engine and checks the pixel rectangles they get and the
// control that a point or a pointer event reaches. The fixture's helpers stack up: a canvas,
// rectangles under it, and pressable controls whose probes write to one shared log. Expected
// pixels are worked out by hand from a 720 by 1280 reference, with y growing upwards. Each test
// calls Start before it builds anything, because the helpers create their objects in the current
// engine.
class PointerProbe : public fw::Component {
  FW_COMPONENT(PointerProbe)
 public:
  static void Describe(fw::TypeBuilder<PointerProbe>&) {}
  void OnPointerDown(const fw::PointerEvent&) override {
    log->push_back(gameObject().name() + " down");
  }
  void OnPointerUp(const fw::PointerEvent&) override {
    log->push_back(gameObject().name() + " up");
  }
  // Borrowed from the fixture; MakeButton sets it right after adding the probe. Both handlers
  // write through it unchecked, so a probe added in another way needs it set before a pointer
  // event arrives.
  std::vector<std::string>* log = nullptr;
};

class UiLayoutTest : public fw::testing::EngineLab {
 protected:
  void Start(int width, int height) {
    fw::EngineConfig c = Config();
    c.screenWidth = width;
    c.screenHeight = height;
    NewEngine(c);
  }
  fw::GameObject& MakeCanvas(int sortingOrder = 0) {
    fw::GameObject& o = engine_->CreateObject("Canvas");
    o.AddComponent<fw::Canvas>()->sortingOrder = sortingOrder;
    return o;
  }
  // Position and size are in canvas units: the position is the pivot's offset from the anchors,
  // and the size is added to the span between them. Controls made later under the same parent are
  // later siblings, which decides who is on top in the hit tests.
  fw::RectTransform& MakeRect(fw::GameObject& parent, const char* name, Vec2 anchorMin,
                              Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
    auto* rt = engine_->CreateObject(name, &parent.transform()).AddComponent<fw::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return *rt;
  }
  // A pressable control: an image with a probe.
  fw::GameObject& MakeButton(fw::GameObject& parent, const char* name, Vec2 center, Vec2 size) {
    // With both anchors at the parent's lower left corner, `center` counts from that corner. A
    // child at 100,100 in a control whose corner is at 160,440 is centred on pixel 260,540 at
    // scale 1.
    fw::GameObject& o =
        MakeRect(parent, name, {0, 0}, {0, 0}, {0.5f, 0.5f}, center, size).gameObject();
    o.AddComponent<fw::Image>();
    o.AddComponent<PointerProbe>()->log = &log_;
    return o;
  }
  std::string HitName(Vec2 pixel) {
    fw::GameObject* o = fw::HitTestControls(*engine_, pixel);
    return o ? o->name() : "none";
  }
  // Only queues the event; nothing reaches a control until the test runs a frame, so events queued
  // together are handled in the same frame.
  void Pointer(fw::InputEvent::Kind kind, Vec2 at) {
    fw::InputEvent e;
    e.kind = kind;
    e.position = at;
    engine_->input().Queue(e);
  }

  static void ExpectRect(const ScreenRect& r, ScreenRect want) {
    EXPECT_NEAR(r.x, want.x, 1e-3f);
    EXPECT_NEAR(r.y, want.y, 1e-3f);
    EXPECT_NEAR(r.width, want.width, 1e-3f);
    EXPECT_NEAR(r.height, want.height, 1e-3f);
  }

  std::vector<std::string> log_;
};

TEST_F(UiLayoutTest, CanvasUnitsKeepTheReferenceOnScreen) {
  struct Case {
    int w, h;
    float scale;
  } cases[] = {
      {720, 1280, 1}, {1080, 1920, 1.5f}, {1280, 720, 0.5625f}, {360, 1280, 0.5f}, {720, 2560, 1}};
  for (const Case& c : cases) {
    Start(c.w, c.h);
    auto* canvas = MakeCanvas().GetComponent<fw::Canvas>();
    // The scale is the smaller of width / 720 and height / 1280: 1280x720 gives 1.78 and 0.5625,
    // so 0.5625.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale) << c.w << "x" << c.h;
    // Dividing the pixels by the smaller ratio leaves at least the reference on both axes:
    // 1280x720 at 0.5625 is about 2276 by 1280 units.
    EXPECT_GE(canvas->size().x, 720 - 1e-3f);
    EXPECT_GE(canvas->size().y, 1280 - 1e-3f);
    EXPECT_EQ(fw::Screen::width(), c.w);
  }
}

TEST_F(UiLayoutTest, AnchorsPivotsAndSizesGivePixelRectangles) {
  Start(720, 1280);
  fw::GameObject& canvas = MakeCanvas();
  auto& corner = MakeRect(canvas, "Corner", {1, 1}, {1, 1}, {1, 1}, {-32, -32}, {200, 100});
  auto& inset = MakeRect(canvas, "Inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-64, -64});
  auto& bar = MakeRect(canvas, "Bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-100, 20});
  // A child at its parent's centre, anchored inside the inset panel.
  auto& child =
      MakeRect(inset.gameObject(), "Child", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20}, {50, 60});
  // The pivot is the upper right corner, at 720 - 32 = 688 and 1280 - 32 = 1248; taking off the
  // size gives 488 and 1148.
  ExpectRect(corner.screenRect(), {488, 1148, 200, 100});
  // Anchors at opposite corners make the size relative to the parent: 720 - 64 = 656 and 1280 - 64
  // = 1216, centred, so 32 is left on each side.
  ExpectRect(inset.screenRect(), {32, 32, 656, 1216});
  // Stretched in x only: 720 - 100 = 620 wide, centred from 50, while the height is the plain 20.
  ExpectRect(bar.screenRect(), {50, 40, 620, 20});
  // The pivot is the lower left corner, so it lies 10,20 from the panel's centre at 360,640.
  ExpectRect(child.screenRect(), {370, 660, 50, 60});
  EXPECT_EQ(child.rectSize(), (Vec2{50, 60}));

  // Twice the pixels: the same layout at twice the size.
  engine_->SetScreenSize(1440, 2560);
  ExpectRect(corner.screenRect(), {976, 2296, 400, 200});
  ExpectRect(child.screenRect(), {740, 1320, 100, 120});

  // Landscape: the canvas is wider than the reference; edges stay on their edges.
  engine_->SetScreenSize(1280, 720);
  float s = 0.5625f;
  // 232 is the 32 margin plus the 200 width, and 132 is 32 plus 100. These scale, while the screen
  // edges they are taken from are already pixels.
  ExpectRect(corner.screenRect(), {1280 - 232 * s, 720 - 132 * s, 200 * s, 100 * s});
  ExpectRect(inset.screenRect(), {32 * s, 32 * s, 1280 - 64 * s, 720 - 64 * s});
}

TEST_F(UiLayoutTest, LocalScaleGrowsAControlAndItsChildrenAboutItsPivot) {
  Start(720, 1280);
  fw::GameObject& canvas = MakeCanvas();
  auto& button = MakeRect(canvas, "Button", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {200, 100});
  auto& label =
      MakeRect(button.gameObject(), "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& bare = engine_->CreateObject("Bare", &button.transform());  // no rectangle: fills it
  // 200 by 100 becomes 240 by 120; half the new width to the left of 360 gives x = 240, and y
  // stays 100 because the pivot is on the bottom edge.
  button.transform().SetLocalScale({1.2f, 1.2f, 1});
  // The pivot (bottom centre, at 360,100) stays put.
  ExpectRect(button.screenRect(), {240, 100, 240, 120});
  ExpectRect(label.screenRect(), {240, 100, 240, 120});
  ExpectRect(fw::ControlRect(bare), {240, 100, 240, 120});
  // The size in units leaves out the control's own scale, unlike the screen rectangle.
  EXPECT_EQ(button.rectSize(), (Vec2{200, 100}));
}

TEST_F(UiLayoutTest, AReferenceLayoutStaysOnScreenAtAnySize) {
  struct Control {
    Vec2 anchor, pivot, position, size;
  } controls[] = {
      {{0, 1}, {0, 1}, {32, -32}, {160, 96}},               // top-left button
      {{1, 1}, {1, 1}, {-32, -32}, {160, 96}},              // top-right
      {{0.5f, 0}, {0.5f, 0}, {0, 48}, {656, 240}},          // action button across the bottom
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {600, 120}},   // title above the centre
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -560}, {720, 160}},  // full-width strip near the bottom
  };
  const int sizes[][2] = {{720, 1280}, {360, 640}, {1280, 720}, {400, 1600},
                          {2000, 900}, {100, 100}, {1080, 2400}};
  Start(720, 1280);
  fw::GameObject& canvas = MakeCanvas();
  std::vector<fw::RectTransform*> rects;
  for (const Control& c : controls)
    rects.push_back(&MakeRect(canvas, "C", c.anchor, c.anchor, c.pivot, c.position, c.size));
  for (const auto& size : sizes) {
    // Resizes one tree instead of building a new one, so the rectangles must follow a size set
    // after they were made.
    engine_->SetScreenSize(size[0], size[1]);
    for (fw::RectTransform* rt : rects) {
      ScreenRect r = rt->screenRect();
      SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1]);
      // The full-width strip has no slack: at 720x1280 it runs from x 0 to 720 and from y 640 -
      // 560 - 80 = 0, so rounding alone could cross an edge without the tolerance.
      EXPECT_GE(r.x, -1e-3f);
      EXPECT_GE(r.y, -1e-3f);
      EXPECT_LE(r.x + r.width, static_cast<float>(size[0]) + 1e-3f);
      EXPECT_LE(r.y + r.height, static_cast<float>(size[1]) + 1e-3f);
    }
  }
}

TEST_F(UiLayoutTest, TheTopmostPressableControlIsHit) {
  Start(720, 1280);
  fw::GameObject& low = MakeCanvas(0);
  fw::GameObject& back = MakeButton(low, "Back", {360, 640}, {400, 400});
  fw::GameObject& front = MakeButton(low, "Front", {360, 640}, {100, 100});  // later sibling
  fw::GameObject& child = MakeButton(back, "Child", {100, 100}, {50, 50});   // at 260,540 in Back
  fw::GameObject& high = MakeCanvas(5);  // created later than `top`, but drawn over every other
  fw::GameObject& top = MakeCanvas(1);
  MakeButton(top, "OnTop", {600, 1100}, {100, 100});
  MakeButton(high, "Highest", {600, 1100}, {50, 50});
  auto* label = MakeRect(low, "Label", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {720, 200})
                    .gameObject()
                    .AddComponent<fw::Text>();
  (void)child;

  EXPECT_EQ(HitName({360, 640}), "Front");
  EXPECT_EQ(HitName({300, 800}), "Back");
  EXPECT_EQ(HitName({260, 540}), "Child");
  EXPECT_EQ(HitName({600, 1100}), "Highest");
  // Inside OnTop, which starts at 550,1050, but outside Highest, which starts at 575,1075.
  EXPECT_EQ(HitName({570, 1070}), "OnTop");
  EXPECT_EQ(HitName({10, 10}), "none");  // a label lets presses through
  label->raycastTarget = true;
  EXPECT_EQ(HitName({10, 10}), "Label");
  // Switched off again so that only the button added next can explain the hit.
  label->raycastTarget = false;
  label->gameObject().AddComponent<fw::Button>();  // a button takes presses on its rectangle
  EXPECT_EQ(HitName({10, 10}), "Label");

  front.GetComponent<fw::Image>()->raycastTarget = false;
  EXPECT_EQ(HitName({360, 640}), "Back");
  // Restored first, so that the next miss comes from the disabled image alone.
  front.GetComponent<fw::Image>()->raycastTarget = true;
  front.GetComponent<fw::Image>()->SetEnabled(false);
  EXPECT_EQ(HitName({360, 640}), "Back");
  // Front's image is still disabled here, so without Back nothing is left to hit at 360,640.
  back.SetActive(false);  // hides its child too
  EXPECT_EQ(HitName({360, 640}), "none");
  EXPECT_EQ(HitName({260, 540}), "none");
  top.SetActive(false);
  EXPECT_EQ(HitName({570, 1070}), "none");
}

TEST_F(UiLayoutTest, APointerUpGoesToTheControlThatGotTheDown) {
  Start(720, 1280);
  fw::GameObject& canvas = MakeCanvas();
  MakeButton(canvas, "A", {200, 200}, {100, 100});
  MakeButton(canvas, "B", {500, 200}, {100, 100});
  using K = fw::InputEvent::Kind;
  Pointer(K::PointerDown, {200, 200});
  engine_->RunFrame(1 / 60.0);
  Pointer(K::PointerMove, {500, 200});
  Pointer(K::PointerUp, {500, 200});
  engine_->RunFrame(2 / 60.0);
  Pointer(K::PointerDown, {360, 900});  // on no control
  // The release is over B, but its press hit nothing, so B must not hear it.
  Pointer(K::PointerUp, {500, 200});
  engine_->RunFrame(3 / 60.0);
  // The whole log is compared, so a stray "B up" or a second "A up" fails as well.
  EXPECT_EQ(log_, (std::vector<std::string>{"A down", "A up"}));
}

}  // namespace
