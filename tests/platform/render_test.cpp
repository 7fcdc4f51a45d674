// Frames drawn off-screen with software OpenGL ES, checked by their pixels: the
// world through the main camera, the sky, the crash tint, screen images and
// labels; and screenshots taken on schedule.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/fields.h"
#include "platform/post_processing.h"
#include "platform/prefab.h"
#include "platform/render/gl_window.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/palette.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/renderer.h"
#include "platform/render/screenshot.h"
#include "platform/render/sky.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"
#include "test_support/engine_lab.h"

namespace {

using fw::Color;
using fw::Vec2;
using fw::Vec3;

constexpr int kWidth = 180, kHeight = 320;

// One off-screen context and renderer for the whole suite: making a context costs tens of ms.
class RenderTest : public fw::testing::EngineLab {
 protected:
  static void SetUpTestSuite() {
    window_ = fw::GlWindow::Offscreen(kWidth, kHeight).release();
    renderer_ = new fw::Renderer(FW_SOURCE_ASSETS);
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
  }

  void SetUp() override {
    EngineLab::SetUp();
    assets_ = FW_SOURCE_ASSETS;
    NewEngine(Sized(Config()));
  }
  static fw::EngineConfig Sized(fw::EngineConfig c) {
    c.screenWidth = kWidth;
    c.screenHeight = kHeight;
    return c;
  }

  fw::GameObject& MakeCamera(Vec3 pos = {0, 0, -5}) {
    fw::GameObject& o = engine_->CreateObject("Main Camera");
    o.SetTag("MainCamera");
    o.transform().SetPosition(pos);
    o.AddComponent<fw::Camera>();
    return o;
  }
  fw::MeshRenderer& MakeBox(Color color, Vec3 pos = {0, 0, 0}) {
    auto* r = engine_->CreateObject("Box").AddComponent<fw::MeshRenderer>();
    r->transform().SetPosition(pos);
    r->color = color;
    return *r;
  }
  fw::GameObject& MakeCanvas() {
    fw::GameObject& o = engine_->CreateObject("Canvas");
    o.AddComponent<fw::Canvas>()->referenceResolution = {kWidth, kHeight};
    return o;
  }
  // A control under `parent` at pixel rectangle (x, y, w, h) of the reference size.
  fw::GameObject& MakeControl(fw::GameObject& parent, const char* name, float x, float y, float w,
                              float h) {
    fw::GameObject& o = engine_->CreateObject(name, &parent.transform());
    auto* rt = o.AddComponent<fw::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return o;
  }
  fw::PixelImage Draw() {
    renderer_->RenderFrame(*engine_);
    return renderer_->ReadPixels();
  }

  static void ExpectColor(const fw::PixelImage& img, int x, int y, Color want, int tolerance = 3) {
    const uint8_t* p = img.At(x, y);
    EXPECT_NEAR(p[0], want.r * 255, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(p[1], want.g * 255, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(p[2], want.b * 255, tolerance) << "blue at " << x << "," << y;
  }

  static inline fw::GlWindow* window_ = nullptr;
  static inline fw::Renderer* renderer_ = nullptr;
};

// How far a pixel is from the frame without the thing under test.
int Changed(const fw::PixelImage& a, const fw::PixelImage& b, int x, int y) {
  int d = 0;
  for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a.At(x, y)[k] - b.At(x, y)[k]));
  return d;
}

// The bounding box of the pixels that differ between two frames: {x0, y0, x1, y1}, or empty.
std::vector<int> InkBox(const fw::PixelImage& a, const fw::PixelImage& b) {
  int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (Changed(a, b, x, y) > 16) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1, y1};
}

bool Reddish(const uint8_t* p) { return p[0] > 2 * p[1] && p[0] > 2 * p[2]; }

TEST_F(RenderTest, TheWorldIsDrawnThroughTheMainCameraOverTheSky) {
  fw::Camera& cam = *MakeCamera().GetComponent<fw::Camera>();
  MakeBox({1, 0.2f, 0.1f, 1});
  // The camera's right-hand side is -X: this box shows right of the centre and lower.
  fw::MeshRenderer& right = MakeBox({1, 0.2f, 0.1f, 1}, {-1.2f, -2, 0});
  right.size = {0.4f, 0.4f, 0.4f};
  fw::PixelImage img = Draw();

  EXPECT_TRUE(Reddish(img.At(kWidth / 2, kHeight / 2)));
  Vec3 p = cam.WorldToScreenPoint(right.transform().position());
  EXPECT_GT(p.x, kWidth / 2);
  EXPECT_TRUE(Reddish(img.At(static_cast<int>(p.x), static_cast<int>(p.y))));
  EXPECT_FALSE(Reddish(img.At(static_cast<int>(p.x), static_cast<int>(p.y) + 20)));
  // The default sky: a gradient from the palette's bottom colour to its top colour.
  ExpectColor(img, 2, kHeight - 1, fw::palette::kSkyTop);
  ExpectColor(img, 2, 0, fw::palette::kSkyBottom);

  auto* sky = engine_->CreateObject("Sky").AddComponent<fw::Sky>();
  sky->top = sky->bottom = {0.2f, 0.4f, 0.6f, 1};
  ExpectColor(Draw(), 2, kHeight / 2, sky->top);
}

// What is drawn follows the drawing components' enable and the objects' active
// flags as they change, whichever way it is switched, and destroyed ones are gone.
TEST_F(RenderTest, ADrawnThingLeavesThePictureWhenSwitchedOffAndComesBack) {
  MakeCamera();
  fw::GameObject& holder = engine_->CreateObject("Holder");
  fw::MeshRenderer& box = MakeBox({1, 0.2f, 0.1f, 1});
  box.transform().SetParent(&holder.transform(), false);
  struct Way {
    const char* name;
    std::function<void(bool)> set;
  } ways[] = {
      {"the renderer's enable", [&](bool on) { box.SetEnabled(on); }},
      {"its object's active flag", [&](bool on) { box.gameObject().SetActive(on); }},
      {"its parent's active flag", [&](bool on) { holder.SetActive(on); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    w.set(false);
    EXPECT_FALSE(Reddish(Draw().At(kWidth / 2, kHeight / 2)));
    w.set(true);
    EXPECT_TRUE(Reddish(Draw().At(kWidth / 2, kHeight / 2)));
  }

  auto* sky = engine_->CreateObject("Sky").AddComponent<fw::Sky>();
  sky->top = sky->bottom = {0.2f, 0.4f, 0.6f, 1};
  ExpectColor(Draw(), 2, 0, sky->bottom);
  sky->SetEnabled(false);
  ExpectColor(Draw(), 2, 0, fw::palette::kSkyBottom);
  sky->SetEnabled(true);
  ExpectColor(Draw(), 2, 0, sky->bottom);

  engine_->DestroyImmediate(box.gameObject());
  EXPECT_FALSE(Reddish(Draw().At(kWidth / 2, kHeight / 2)));
}

// The material colour is a tint over the shape's own colour (white is none),
// and it belongs to one instance.
TEST_F(RenderTest, AMaterialTintDarkensOneInstanceOnlyAndWhiteIsNone) {
  WriteAsset("prefabs/box.json",
             R"({"name": "Box", "components": [{"type": "MeshRenderer", "color": "#ff2010"}]})");
  assets_.clear();  // the test's own folder
  NewEngine(Sized(Config()));
  MakeCamera({0, 0, -6});
  fw::Prefab prefab = engine_->LoadPrefab("prefabs/box.json");
  auto* a = engine_->Instantiate(prefab, {1, 0, 0}, {}).GetComponent<fw::MeshRenderer>();
  a->SetColor("_Color", {0.5f, 0.5f, 0.5f, 1});
  auto* b = engine_->Instantiate(prefab, {-1, 0, 0}, {}).GetComponent<fw::MeshRenderer>();
  EXPECT_EQ(b->GetColor("_Color"), Color::white());
  EXPECT_EQ(a->color, (Color{1, 32 / 255.0f, 16 / 255.0f, 1}));  // its own colour stays
  EXPECT_THROW(a->SetColor("_Colour", {}), fw::SceneError);

  fw::PixelImage img = Draw();
  fw::Camera& cam = fw::Camera::RequireMain();
  Vec3 pa = cam.WorldToScreenPoint(a->transform().position());
  Vec3 pb = cam.WorldToScreenPoint(b->transform().position());
  const uint8_t* ca = img.At(static_cast<int>(pa.x), static_cast<int>(pa.y));
  const uint8_t* cb = img.At(static_cast<int>(pb.x), static_cast<int>(pb.y));
  EXPECT_TRUE(Reddish(ca));  // the same red, darker
  EXPECT_TRUE(Reddish(cb));
  EXPECT_LT(ca[0], cb[0] * 0.7);

  // Tinted white again, it looks exactly like the untinted one.
  a->SetColor("_Color", Color::white());
  img = Draw();
  ca = img.At(static_cast<int>(pa.x), static_cast<int>(pa.y));
  cb = img.At(static_cast<int>(pb.x), static_cast<int>(pb.y));
  EXPECT_EQ(std::vector<uint8_t>(ca, ca + 3), std::vector<uint8_t>(cb, cb + 3));
}

TEST_F(RenderTest, TheColorizeTintGreysTheWorldButNotTheControls) {
  MakeCamera();
  MakeBox({1, 0.2f, 0.1f, 1});
  fw::GameObject& canvas = MakeCanvas();
  MakeControl(canvas, "Blue", 0, 0, 40, 40).AddComponent<fw::Image>()->color = {0, 0, 1, 1};
  auto profile = std::make_shared<fw::PostProcessSettings>();
  engine_->CreateObject("Volume").AddComponent<fw::PostProcessVolume>()->profile = profile;
  const int cx = kWidth / 2, cy = kHeight / 2;

  fw::PixelImage clear = Draw();  // alpha 0: no change
  EXPECT_TRUE(Reddish(clear.At(cx, cy)));

  profile->colorize = {255, 255, 255, 255};  // as the crash fade ends
  fw::PixelImage grey = Draw();
  const uint8_t* g = grey.At(cx, cy);
  EXPECT_NEAR(g[0], g[1], 2);
  EXPECT_NEAR(g[1], g[2], 2);
  ExpectColor(grey, 20, 20, {0, 0, 1, 1});

  profile->colorize = {255, 255, 255, 128};  // half way
  fw::PixelImage half = Draw();
  const uint8_t* h = half.At(cx, cy);
  const uint8_t* c = clear.At(cx, cy);
  EXPECT_NEAR(h[0], (c[0] + g[0]) / 2, 3);
  EXPECT_NEAR(h[2], (c[2] + g[2]) / 2, 3);
}

TEST_F(RenderTest, AnImageShowsItsFillAmount) {
  fw::GameObject& canvas = MakeCanvas();
  auto* bar = MakeControl(canvas, "Bar", 10, 100, 160, 20).AddComponent<fw::Image>();
  bar->color = {1, 0, 0, 1};
  bar->fillMethod = fw::FillMethod::Horizontal;
  auto* dial = MakeControl(canvas, "Dial", 50, 200, 80, 80).AddComponent<fw::Image>();
  dial->color = {0, 0, 1, 1};
  dial->fillMethod = fw::FillMethod::Radial;
  struct Case {
    float fill;
    bool barAt20, barAt30, barEnd, dialTopRight, dialBottomRight, dialTopLeft;
  } cases[] = {
      {0, false, false, false, false, false, false},
      {0.25f, true, false, false, true, false, false},
      {0.5f, true, true, false, true, true, false},
      {1, true, true, true, true, true, true},
      {1.5f, true, true, true, true, true, true},  // clamped
  };
  for (const Case& c : cases) {
    bar->fillAmount = dial->fillAmount = c.fill;
    fw::PixelImage img = Draw();
    SCOPED_TRACE(c.fill);
    EXPECT_EQ(img.At(10 + 32, 110)[0] > 200, c.barAt20);  // 20 % along the bar
    EXPECT_EQ(img.At(10 + 48, 110)[0] > 200, c.barAt30);
    EXPECT_EQ(img.At(10 + 158, 110)[0] > 200, c.barEnd);
    EXPECT_EQ(img.At(100, 260)[2] > 200 && img.At(100, 260)[0] < 50, c.dialTopRight);
    EXPECT_EQ(img.At(100, 220)[2] > 200 && img.At(100, 220)[0] < 50, c.dialBottomRight);
    EXPECT_EQ(img.At(80, 260)[2] > 200 && img.At(80, 260)[0] < 50, c.dialTopLeft);
  }
}

TEST_F(RenderTest, ButtonsLookRaisedRoundAndOffWhenNotInteractable) {
  fw::Sky& sky = *engine_->CreateObject("Sky").AddComponent<fw::Sky>();
  sky.top = sky.bottom = {1, 1, 1, 1};
  fw::GameObject& canvas = MakeCanvas();
  fw::GameObject& on = MakeControl(canvas, "On", 20, 200, 140, 60);
  auto* face = on.AddComponent<fw::Image>();
  face->color = {1, 0.5f, 0, 1};
  face->cornerRadius = 20;
  face->shadow = 6;
  fw::GameObject& off = MakeControl(canvas, "Off", 20, 100, 140, 60);
  off.AddComponent<fw::Image>()->color = {1, 0.5f, 0, 1};
  off.AddComponent<fw::Button>()->interactable = false;
  fw::PixelImage img = Draw();

  ExpectColor(img, 90, 230, face->color);
  ExpectColor(img, 21, 259, sky.top);  // the rounded corner shows what is behind
  ExpectColor(img, 90, 197, fw::Color{0.62f, 0.31f, 0, 1});  // the shadow just below
  const uint8_t* p = img.At(90, 130);                        // faded toward grey over the white sky
  EXPECT_GT(p[2], 120);
  EXPECT_LT(p[0] - p[2], 80);
}

TEST_F(RenderTest, SpritesAreNeitherMirroredNorUpsideDown) {
  // 2x2: red, green on the top row; blue, white below.
  auto sprite = std::make_shared<fw::Sprite>();
  sprite->width = sprite->height = 2;
  sprite->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  fw::GameObject& canvas = MakeCanvas();
  auto* img = MakeControl(canvas, "Img", 0, 0, 80, 80).AddComponent<fw::Image>();
  img->sprite = sprite;
  // The same sprite in the world, seen by a camera turned the same way.
  MakeCamera({0, 0, -5});
  auto* world = engine_->CreateObject("Sprite").AddComponent<fw::SpriteRenderer>();
  world->sprite = sprite;
  world->size = {2, 2};
  fw::PixelImage pic = Draw();
  // Quadrant centres, within the blend of the texture's linear filtering.
  ExpectColor(pic, 20, 60, {1, 0, 0, 1}, 8);
  ExpectColor(pic, 60, 60, {0, 1, 0, 1}, 8);
  ExpectColor(pic, 20, 20, {0, 0, 1, 1}, 8);
  ExpectColor(pic, 60, 20, {1, 1, 1, 1}, 8);
  fw::Camera& cam = fw::Camera::RequireMain();
  auto at = [&](Vec3 w) {
    Vec3 p = cam.WorldToScreenPoint(w);
    return pic.At(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  // The camera looks along the object's forward, so the object's right (-X) is the screen's
  // right and the image's left edge lies toward +X.
  EXPECT_TRUE(Reddish(at({0.5f, 0.5f, 0})));
  EXPECT_GT(at({-0.5f, 0.5f, 0})[1], 200);
  EXPECT_GT(at({0.5f, -0.5f, 0})[2], 200);
}

TEST_F(RenderTest, LabelsDrawInsideTheirRectangleAsAligned) {
  fw::GameObject& canvas = MakeCanvas();
  fw::GameObject& box = MakeControl(canvas, "Label", 20, 100, 140, 120);
  fw::PixelImage empty = Draw();
  auto* t = box.AddComponent<fw::Text>();
  t->text = "FLIP";
  t->fontSize = 24;
  t->alignment = fw::TextAlign::UpperLeft;
  std::vector<int> ink = InkBox(empty, Draw());
  ASSERT_EQ(ink.size(), 4u);
  EXPECT_LE(ink[0], 24);   // starts at the left edge
  EXPECT_GE(ink[3], 200);  // and near the top
  EXPECT_LE(ink[3], 220);
  EXPECT_GT(ink[2] - ink[0], 30);  // four capitals are wider than one

  t->alignment = fw::TextAlign::LowerRight;
  ink = InkBox(empty, Draw());
  ASSERT_EQ(ink.size(), 4u);
  EXPECT_GE(ink[2], 150);
  EXPECT_LE(ink[2], 160);
  EXPECT_GE(ink[1], 100);
  EXPECT_LE(ink[1], 112);

  // Long text wraps inside the width onto several lines.
  t->text = "Hold to squat, release to jump";
  t->alignment = fw::TextAlign::Center;
  ink = InkBox(empty, Draw());
  ASSERT_EQ(ink.size(), 4u);
  EXPECT_GE(ink[0], 20);
  EXPECT_LE(ink[2], 160);
  EXPECT_GT(ink[3] - ink[1], 2 * 24);
}

TEST_F(RenderTest, AWorldLabelDrawsAtItsObject) {
  fw::Camera& cam = *MakeCamera().GetComponent<fw::Camera>();
  fw::PixelImage empty = Draw();
  fw::GameObject& o = engine_->CreateObject("Label");
  o.transform().SetPosition({0.8f, 1, 0});
  auto* label = o.AddComponent<fw::TextMesh>();
  label->text = "12";
  label->color = {0.1f, 0.1f, 0.1f, 1};
  std::vector<int> ink = InkBox(empty, Draw());
  ASSERT_EQ(ink.size(), 4u);
  Vec3 p = cam.WorldToScreenPoint(o.transform().position());
  EXPECT_NEAR((ink[0] + ink[2]) / 2.0, p.x, 3);
  EXPECT_NEAR((ink[1] + ink[3]) / 2.0, p.y, 4);
}

// A renderer makes its first draws when it is made; they never show and leave
// no state behind: its first frame is the frame of a renderer long in use.
TEST_F(RenderTest, ANewRenderersFirstFrameIsTheFrameOfOneInUse) {
  auto* sky = engine_->CreateObject("Sky").AddComponent<fw::Sky>();
  sky->top = sky->bottom = {0.2f, 0.4f, 0.6f, 1};
  fw::GameObject& canvas = MakeCanvas();
  MakeControl(canvas, "Blue", 0, 0, 40, 40).AddComponent<fw::Image>()->color = {0, 0, 1, 1};
  MakeControl(canvas, "Label", 10, 200, 160, 40).AddComponent<fw::Text>()->text = "Loading";
  fw::PixelImage inUse = Draw();
  fw::Renderer fresh(FW_SOURCE_ASSETS);
  fresh.RenderFrame(*engine_);
  fw::PixelImage first = fresh.ReadPixels();
  EXPECT_TRUE(first.rgba == inUse.rgba);
  ExpectColor(first, kWidth - 1, kHeight - 1, sky->top);
  ExpectColor(first, 20, 20, {0, 0, 1, 1});
}

TEST(RendererStart, AMissingFontIsNamed) {
  auto window = fw::GlWindow::Offscreen(16, 16);
  fw::testing::TempDir dir;
  try {
    fw::Renderer r(dir.path());
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("fonts/DejaVuSans.ttf"), std::string::npos) << e.what();
  }
}

// Colours the sky by frame number, so a screenshot tells which frame it shows.
class FrameSky : public fw::Component {
  FW_COMPONENT(FrameSky)
 public:
  static void Describe(fw::TypeBuilder<FrameSky>&) {}
  void Update() override {
    float v = static_cast<float>(gameObject().engine().frameCount()) / 255.0f;
    sky->top = sky->bottom = {v, v, v, 1};
  }
  fw::Sky* sky = nullptr;
};

class HeadlessScreenshotsTest : public fw::testing::EngineLab {};

TEST_F(HeadlessScreenshotsTest, ShotsAreTakenAfterTheirFrameAndMissedOnesReported) {
  assets_ = FW_SOURCE_ASSETS;
  fw::EngineConfig c = Config();
  c.screenWidth = 32;
  c.screenHeight = 48;
  fw::Engine& engine = NewEngine(c);
  fw::GameObject& o = engine.CreateObject("Sky");
  o.AddComponent<FrameSky>()->sky = o.AddComponent<fw::Sky>();
  fw::HeadlessScreenshots shots({{0.5, dir_.path() / "b.png"},
                                 {0.2, dir_.path() / "a.png"},
                                 {0.2, dir_.path() / "a2.png"},
                                 {10, dir_.path() / "late.png"}},
                                FW_SOURCE_ASSETS, 32, 48);
  for (int frame = 1; frame <= 40; ++frame) {
    engine.RunFrame(frame / 60.0);
    shots.AfterFrame(engine, frame / 60.0);
  }
  auto grey = [&](const char* name) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((dir_.path() / name).c_str(), &w, &h, &n, 4);
    if (!px) return -1;
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 48);
    int v = px[0];
    stbi_image_free(px);
    return v;
  };
  EXPECT_EQ(grey("a.png"), 12);  // frame 12 is at 0.2 s
  EXPECT_EQ(grey("a2.png"), 12);
  EXPECT_EQ(grey("b.png"), 30);
  EXPECT_EQ(grey("late.png"), -1);
}

TEST(ScreenshotsTest, AFileThatCannotBeWrittenIsNamed) {
  fw::PixelImage img{1, 1, {0, 0, 0, 255}};
  try {
    fw::WritePng(img, "/nonexistent-dir/shot.png");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/shot.png"), std::string::npos);
  }
}

}  // namespace
