// The OpenGL ES 3.0 renderer: one frame is prepared (labels laid out, font
// atlases uploaded, so that no upload waits on a draw of the same frame), then
// drawn: opaque primitives, the sky where they leave room, transparent
// sprites, particles and 3D labels (far to near), then the screen controls of
// every canvas in drawing order.
// What a new scene may draw is made ready when it loads (textures, meshes and
// the GL's own per-state shader builds), so that its first showing does not stall.
#include "platform/render/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render/camera_shake.h"
#include "platform/render/draw_list.h"
#include "platform/render/font.h"
#include "platform/render/gl_resources.h"
#include "platform/render/mat4.h"
#include "platform/render/mesh_cache.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/palette.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/quads.h"
#include "platform/render/shaders.h"
#include "platform/render/sky.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/texture_cache.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"

namespace fw {

namespace {

// Where the picture is drawn from: the camera's position, moved by its shake.
Vec3 EyeOf(const Camera& cam) {
  const Transform& t = cam.transform();
  auto* shake = cam.GetComponent<CameraShake>();
  Vec2 o = shake ? shake->offset() : Vec2{};
  return t.position() + t.right() * o.x + t.up() * o.y;
}

std::string Fragment(const char* body) {
  return std::string(shaders::kFragmentHeader) + shaders::kColorize + body;
}

bool IsDisabledButton(const GameObject& o) {
  const auto* b = o.GetComponent<Button>();
  return b && b->enabled() && !b->interactable;
}

Color TintOf(const DrawList& list) {
  for (const DrawList::Entry& e : list.settings()) {
    if (e.kind != DrawKind::Volume) continue;
    auto* v = static_cast<const PostProcessVolume*>(e.component);
    if (v->profile && v->isActiveAndEnabled()) {
      Color32 k = v->profile->colorize;
      return {k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, k.a / 255.0f};
    }
  }
  return Color::clear();
}

const Sky* SkyOf(const DrawList& list) {
  for (const DrawList::Entry& e : list.settings())
    if (e.kind == DrawKind::Sky && e.component->isActiveAndEnabled())
      return static_cast<const Sky*>(e.component);
  return nullptr;
}

bool Shown(const Text& t, const ControlBox& box) {
  return static_cast<float>(t.fontSize) * box.scale.y > 0 && !t.text.empty();
}

// The blending of every draw.
void Blend() {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// The GL states the frame draws in, as the warm-up makes them ready.
enum class Pass { Screen, WorldTransparent, WorldOutline, WorldSolid, WorldSky };

void Enter(Pass pass) {
  bool world = pass != Pass::Screen;
  (world ? glEnable : glDisable)(GL_DEPTH_TEST);
  glDepthMask(pass == Pass::WorldTransparent || pass == Pass::WorldSky ? GL_FALSE : GL_TRUE);
  glDepthFunc(pass == Pass::WorldSky ? GL_LEQUAL : GL_LESS);
  (pass == Pass::WorldOutline ? glEnable : glDisable)(GL_CULL_FACE);
  glCullFace(GL_FRONT);
}

}  // namespace

struct Renderer::Impl {
  Program mesh{shaders::kMeshVertex, Fragment(shaders::kMeshFragment).c_str()};
  Program shape{shaders::kQuadVertex, Fragment(shaders::kShapeFragment).c_str()};
  Program text{shaders::kQuadVertex, Fragment(shaders::kTextFragment).c_str()};
  Program sky{shaders::kSkyVertex, Fragment(shaders::kSkyFragment).c_str()};
  MeshCache meshes;
  TextureCache textures;
  GLuint quadVao = 0, quadVbo = 0, emptyVao = 0;
  std::set<std::tuple<Pass, const Program*, GLuint>> warmed;  // first draws made
  FontRef regular, bold;
  int width = 0, height = 0;
  Color tint;
  // Per-frame lists kept between frames, so drawing allocates nothing once warm.
  struct Transparent {
    float distance;
    const DrawList::Entry* entry;
  };
  std::vector<Transparent> later;
  std::vector<const MeshRenderer*> solid;
  std::vector<QuadVertex> quads;
  std::vector<ControlBox> controls;
  std::vector<FontRef> fonts;  // laid out this frame
  std::vector<QuadVertex>& Quads() {
    quads.clear();
    return quads;
  }

  explicit Impl(const std::filesystem::path& assets);
  ~Impl();

  const FontRef& FontFor(const FontRef& chosen, bool isBold) const {
    return chosen ? chosen : (isBold ? bold : regular);
  }

  void WarmUpScreen();
  void WarmUp(Engine& engine);
  void WarmUp(Pass pass, Program& p, GLuint tex);
  void Prepare(Engine& engine, const DrawList& list);
  const std::vector<GlyphQuad>& LayoutOf(const Text& t, const ControlBox& box);
  const std::vector<GlyphQuad>& LayoutOf(const TextMesh& t);
  void UseFont(const FontRef& f);

  void DrawMesh(const MeshRenderer& r, float grow = 0);
  // The shared tail of every quad draw: the program's common uniforms, the texture, the vertices.
  void DrawQuads(Program& p, const Mat4& mvp, Color color, Color quadTint, GLuint tex);
  void SetShape(Vec2 halfSize, float radius, float radialFill);
  void DrawSky(const DrawList& list);
  void DrawWorld(const DrawList& list, const Camera& cam);
  void DrawSprite(const SpriteRenderer& s, const Mat4& viewProj);
  void DrawTextMesh(const TextMesh& t, const Mat4& viewProj);
  void DrawParticles(const ParticleEmitter& e, const Mat4& viewProj, Quat facing);
  void DrawControls();
  void DrawImage(const Image& img, const ControlBox& box, const Mat4& ortho);
  void DrawShape(GLuint tex, ScreenRect r, Color color, float radius, FillMethod fill, float amount,
                 const Mat4& mvp);
  void DrawLabel(const Text& t, const ControlBox& box, const Mat4& ortho);
};

Renderer::Impl::Impl(const std::filesystem::path& assets) {
  regular = Font::Load(assets / kDefaultFont, kDefaultFont);
  bold = Font::Load(assets / kDefaultBoldFont, kDefaultBoldFont);
  glGenVertexArrays(1, &quadVao);
  glGenBuffers(1, &quadVbo);
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
  const GLsizei stride = sizeof(QuadVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, sx)));
  glGenVertexArrays(1, &emptyVao);
  WarmUpScreen();
  if (GLenum e = glGetError(); e != GL_NO_ERROR)
    throw std::runtime_error("OpenGL ES set-up failed (error " + std::to_string(e) + ")");
}

Renderer::Impl::~Impl() {
  glDeleteBuffers(1, &quadVbo);
  glDeleteVertexArrays(1, &quadVao);
  glDeleteVertexArrays(1, &emptyVao);
}

// ---- Warm-up: what a scene may show, made ready when it loads ----

// What every scene's first frame draws, made ready with the renderer: the
// framebuffer's first clear (its memory's first touch), screen controls and
// text, and the sky behind a scene without a camera, over one pixel. The
// runners make the renderer while the Java VM is still starting, so this work
// fills time the boot scene would otherwise spend waiting for it.
void Renderer::Impl::WarmUpScreen() {
  Blend();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  WarmUp(Pass::Screen, shape, textures.white());
  for (const FontRef& f : {regular, bold}) WarmUp(Pass::Screen, text, textures.Of(f));
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  sky.Use();
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisable(GL_SCISSOR_TEST);
  glFlush();  // the GL's threads carry these out while the boot scene loads
}

// Every sprite and capsule of the scene's objects, shown or not, and a first
// draw in each state the scene can draw in, with each of its textures: a
// software GL builds its code per state and texture on the first draw that
// needs it. The draws land before the frame's clear, so they never show.
// Glyphs are left to the frame that first shows them (baking is cheap; only an
// upload after a draw stalls, and Prepare sees to that).
void Renderer::Impl::WarmUp(Engine& engine) {
  std::set<GLuint> screenTextures{textures.white()}, worldTextures{textures.white()};
  for (Component* c : engine.liveComponents()) {
    if (auto* img = dynamic_cast<const Image*>(c)) {
      screenTextures.insert(textures.Of(img->sprite));
    } else if (auto* s = dynamic_cast<const SpriteRenderer*>(c)) {
      worldTextures.insert(textures.Of(s->sprite));
    } else if (auto* r = dynamic_cast<const MeshRenderer*>(c)) {
      meshes.For(*r);
      meshes.For(*r, palette::kOutlineWidth);
    }
  }
  const GLuint atlases[] = {textures.Of(regular), textures.Of(bold)};
  std::vector<Pass> passes{Pass::Screen};
  if (Camera::main())
    passes.insert(passes.end(), {Pass::WorldTransparent, Pass::WorldOutline, Pass::WorldSolid});
  for (Pass pass : passes) {
    if (pass == Pass::Screen || pass == Pass::WorldTransparent) {
      for (GLuint tex : pass == Pass::Screen ? screenTextures : worldTextures)
        WarmUp(pass, shape, tex);
      for (GLuint tex : atlases) WarmUp(pass, text, tex);
    }
    if (pass != Pass::Screen) WarmUp(pass, mesh, 0);
  }
  Enter(Pass::Screen);
}

// One first draw with `p` in `pass` (and `tex`), a pixel or so at the screen's corner or centre.
void Renderer::Impl::WarmUp(Pass pass, Program& p, GLuint tex) {
  if (!warmed.insert({pass, &p, tex}).second) return;
  Enter(pass);
  if (&p == &mesh) {
    mesh.Use();
    mesh.Set("uViewProj", Mat4{});
    mesh.Set("uModel", Scaling({1e-3f, 1e-3f, 1e-3f}));
    glBindVertexArray(meshes.Unit(PrimitiveMesh::Box).vao);
    glDrawArrays(GL_TRIANGLES, 0, meshes.Unit(PrimitiveMesh::Box).count);
    return;
  }
  AddRect(Quads(), -1, -1, -0.999f, -0.999f, 0, 0, 1, 1);
  if (&p == &shape) SetShape({1, 1}, 0, 2);
  DrawQuads(p, Mat4{}, Color::white(), Color::clear(), tex);
}

// ---- Preparing the frame ----

void Renderer::Impl::UseFont(const FontRef& f) {
  if (std::find(fonts.begin(), fonts.end(), f) == fonts.end()) fonts.push_back(f);
}

const std::vector<GlyphQuad>& Renderer::Impl::LayoutOf(const Text& t, const ControlBox& box) {
  const FontRef& font = FontFor(t.font, t.bold);
  UseFont(font);
  const ScreenRect& r = box.rect;
  return t.layout().Get(font, t.text, static_cast<float>(t.fontSize) * box.scale.y, r.width,
                        r.height, t.alignment);
}

const std::vector<GlyphQuad>& Renderer::Impl::LayoutOf(const TextMesh& t) {
  const FontRef& font = FontFor(t.font, t.bold);
  UseFont(font);
  return t.layout().Get(font, t.text, t.size, 0, 0, t.alignment);
}

// Lays out every label of the frame, then uploads the glyphs that adds: a
// texture changed after a draw that reads it makes the GL wait for that draw.
void Renderer::Impl::Prepare(Engine& engine, const DrawList& list) {
  fonts.clear();
  ControlsInDrawOrder(engine, controls);
  for (const ControlBox& box : controls)
    for (const auto& c : box.object->components())
      if (auto* t = dynamic_cast<const Text*>(c.get()); t && t->enabled() && Shown(*t, box))
        LayoutOf(*t, box);
  for (const DrawList::Entry& e : list.world())
    if (e.kind == DrawKind::TextMesh && e.component->isActiveAndEnabled())
      LayoutOf(*static_cast<const TextMesh*>(e.component));
  for (const FontRef& f : fonts) textures.Of(f);
}

// ---- Drawing ----

void Renderer::Impl::DrawMesh(const MeshRenderer& r, float grow) {
  const GpuMesh& m = meshes.For(r, grow);
  Mat4 model = WorldMatrix(r.transform()) * Translation(r.center);
  if (r.mesh == PrimitiveMesh::Plane)
    model = model * Scaling({r.size.x, 1, r.size.z});
  else if (r.mesh != PrimitiveMesh::Capsule)
    model = model * Scaling(r.size + Vec3{2, 2, 2} * grow);
  mesh.Set("uModel", model);
  mesh.Set("uColor",
           grow > 0 ? palette::Shade(r.drawnColor(), palette::kOutlineShade) : r.drawnColor());
  mesh.Set("uLit", grow > 0 ? 0.0f : 1.0f);
  glBindVertexArray(m.vao);
  glDrawArrays(GL_TRIANGLES, 0, m.count);
}

void Renderer::Impl::DrawQuads(Program& p, const Mat4& mvp, Color color, Color quadTint,
                               GLuint tex) {
  p.Use();
  p.Set("uMvp", mvp);
  p.Set("uColor", color);
  p.Set("uTint", quadTint);
  p.Set("uTex", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  if (quads.empty()) return;
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertex)),
               quads.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
}

void Renderer::Impl::SetShape(Vec2 halfSize, float radius, float radialFill) {
  shape.Use();
  shape.Set("uHalfSize", halfSize);
  shape.Set("uRadius", radius);
  shape.Set("uRadialFill", radialFill);
}

void Renderer::Impl::DrawSky(const DrawList& list) {
  const Sky* s = SkyOf(list);
  sky.Use();
  sky.Set("uTop", s ? s->top : palette::kSkyTop);
  sky.Set("uBottom", s ? s->bottom : palette::kSkyBottom);
  sky.Set("uTint", tint);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Renderer::Impl::DrawWorld(const DrawList& list, const Camera& cam) {
  Vec3 eye = EyeOf(cam);
  Mat4 viewProj = ViewProjection(cam, eye);
  const Transform& ct = cam.transform();
  // The key light comes from above, behind and a little left of the camera, so
  // the faces toward the viewer are bright and each side shows its own shade.
  Vec3 toLight = (ct.up() * 0.6f - ct.forward() * 0.7f - ct.right() * 0.3f).normalized();

  later.clear();
  solid.clear();
  for (const DrawList::Entry& e : list.world()) {
    if (!e.component->isActiveAndEnabled()) continue;
    auto* r = e.kind == DrawKind::Mesh ? static_cast<const MeshRenderer*>(e.component) : nullptr;
    if (r && r->drawnColor().a >= 1)
      solid.push_back(r);
    else
      later.push_back({Distance(eye, e.component->transform().position()), &e});
  }
  mesh.Use();
  mesh.Set("uViewProj", viewProj);
  mesh.Set("uLightDir", toLight);
  mesh.Set("uSkyLight", palette::kSkyLight);
  mesh.Set("uGroundLight", palette::kGroundLight);
  mesh.Set("uSunLight", palette::kSunLight);
  mesh.Set("uEye", eye);
  mesh.Set("uTint", tint);
  // Outlines: each shape grown a little, drawn dark with its front faces
  // culled, so only a rim around the silhouette shows and touching parts stay apart.
  Enter(Pass::WorldOutline);
  for (const MeshRenderer* r : solid)
    if (r->mesh != PrimitiveMesh::Plane) DrawMesh(*r, palette::kOutlineWidth);
  Enter(Pass::WorldSolid);
  for (const MeshRenderer* r : solid) DrawMesh(*r);
  // Far to near, drawn over what is behind them without hiding each other.
  std::stable_sort(later.begin(), later.end(), [](const Transparent& a, const Transparent& b) {
    return a.distance > b.distance;
  });
  // The sky only where nothing opaque is (at the far plane, behind everything).
  Enter(Pass::WorldSky);
  DrawSky(list);
  Enter(Pass::WorldTransparent);
  for (const Transparent& t : later) {
    Component* c = t.entry->component;
    switch (t.entry->kind) {
      case DrawKind::Mesh:
        mesh.Use();
        DrawMesh(*static_cast<const MeshRenderer*>(c));
        break;
      case DrawKind::Sprite:
        DrawSprite(*static_cast<const SpriteRenderer*>(c), viewProj);
        break;
      case DrawKind::Particles:
        DrawParticles(*static_cast<const ParticleEmitter*>(c), viewProj, ct.rotation());
        break;
      default:
        DrawTextMesh(*static_cast<const TextMesh*>(c), viewProj);
    }
  }
  Enter(Pass::Screen);
}

// The image runs along the object's right (local -X): u grows as local x falls.
void Renderer::Impl::DrawSprite(const SpriteRenderer& s, const Mat4& viewProj) {
  float hw = s.size.x / 2, hh = s.size.y / 2;
  AddRect(Quads(), hw, -hh, -hw, hh, 0, 1, 1, 0, {-hw, -hh}, {hw, hh});
  SetShape({hw, hh}, std::min(s.cornerRadius, std::min(hw, hh)), 2);
  DrawQuads(shape, viewProj * WorldMatrix(s.transform()), s.color, tint, textures.Of(s.sprite));
}

// Each live particle a disc facing the camera (turned as the camera is).
void Renderer::Impl::DrawParticles(const ParticleEmitter& e, const Mat4& viewProj, Quat facing) {
  SetShape({0.5f, 0.5f}, 0.5f, 2);
  AddRect(Quads(), 0.5f, -0.5f, -0.5f, 0.5f, 0, 1, 1, 0, {-0.5f, -0.5f}, {0.5f, 0.5f});
  for (const ParticleEmitter::Particle& p : e.particles()) {
    if (!p.alive) continue;
    float d = e.SizeOf(p);
    DrawQuads(shape, viewProj * Translation(p.position) * Rotation(facing) * Scaling({d, d, 1}),
              e.ColorOf(p), tint, textures.white());
  }
}

void Renderer::Impl::DrawTextMesh(const TextMesh& t, const Mat4& viewProj) {
  std::vector<QuadVertex>& v = Quads();
  for (const GlyphQuad& q : LayoutOf(t))
    AddRect(v, -q.x0, q.y0, -q.x1, q.y1, q.u0, q.v0, q.u1, q.v1);
  DrawQuads(text, viewProj * WorldMatrix(t.transform()), t.color, tint,
            textures.Of(FontFor(t.font, t.bold)));
}

void Renderer::Impl::DrawShape(GLuint tex, ScreenRect r, Color color, float radius, FillMethod fill,
                               float amount, const Mat4& mvp) {
  amount = mathf::Clamp01(amount);
  Vec2 c = r.center();
  float x1 = r.x + r.width, u1 = 1;
  if (fill == FillMethod::Horizontal) {
    x1 = r.x + r.width * amount;
    u1 = amount;
  }
  AddRect(Quads(), r.x, r.y, x1, r.y + r.height, 0, 1, u1, 0, {r.x - c.x, r.y - c.y},
          {x1 - c.x, r.y + r.height - c.y});
  SetShape({r.width / 2, r.height / 2}, std::min(radius, std::min(r.width, r.height) / 2),
           fill == FillMethod::Radial ? amount : 2.0f);
  DrawQuads(shape, mvp, color, Color::clear(), tex);
}

void Renderer::Impl::DrawImage(const Image& img, const ControlBox& box, const Mat4& ortho) {
  GLuint tex = textures.Of(img.sprite);
  float radius = img.cornerRadius * std::min(box.scale.x, box.scale.y);
  Color color = IsDisabledButton(*box.object) ? palette::Disabled(img.color) : img.color;
  if (img.shadow > 0) {
    ScreenRect below = box.rect;
    below.y -= img.shadow * box.scale.y;
    DrawShape(tex, below, palette::Shade(color, palette::kShadowShade), radius, img.fillMethod,
              img.fillAmount, ortho);
  }
  DrawShape(tex, box.rect, color, radius, img.fillMethod, img.fillAmount, ortho);
}

void Renderer::Impl::DrawLabel(const Text& t, const ControlBox& box, const Mat4& ortho) {
  if (!Shown(t, box)) return;
  std::vector<QuadVertex>& v = Quads();
  const ScreenRect& r = box.rect;
  for (const GlyphQuad& q : LayoutOf(t, box))
    AddRect(v, r.x + q.x0, r.y + q.y0, r.x + q.x1, r.y + q.y1, q.u0, q.v0, q.u1, q.v1);
  DrawQuads(text, ortho, t.color, Color::clear(), textures.Of(FontFor(t.font, t.bold)));
}

void Renderer::Impl::DrawControls() {
  Mat4 ortho = PixelOrtho(static_cast<float>(width), static_cast<float>(height));
  for (const ControlBox& box : controls)
    for (const auto& c : box.object->components()) {
      if (!c->enabled()) continue;
      if (auto* img = dynamic_cast<const Image*>(c.get()))
        DrawImage(*img, box, ortho);
      else if (auto* label = dynamic_cast<const Text*>(c.get()))
        DrawLabel(*label, box, ortho);
    }
}

Renderer::Renderer(const std::filesystem::path& assets) : impl_(std::make_unique<Impl>(assets)) {}
Renderer::~Renderer() = default;

void Renderer::RenderFrame(Engine& engine) {
  Impl& r = *impl_;
  DrawList& list = engine.Service<DrawList>();
  r.width = engine.config().screenWidth;
  r.height = engine.config().screenHeight;
  r.tint = TintOf(list);
  glViewport(0, 0, r.width, r.height);
  Blend();
  if (list.TakeSceneLoaded()) r.WarmUp(engine);
  // The screen controls' share: their layout here and their drawing below.
  auto controlsStart = std::chrono::steady_clock::now();
  r.Prepare(engine, list);
  std::chrono::duration<double, std::milli> controls =
      std::chrono::steady_clock::now() - controlsStart;
  Enter(Pass::Screen);  // the depth mask on, or the clear leaves the depth buffer
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (Camera* cam = Camera::main())
    r.DrawWorld(list, *cam);
  else
    r.DrawSky(list);
  controlsStart = std::chrono::steady_clock::now();
  r.DrawControls();
  controls += std::chrono::steady_clock::now() - controlsStart;
  controlsMs_ = controls.count();
}

PixelImage Renderer::ReadPixels() const {
  PixelImage img;
  img.width = impl_->width;
  img.height = impl_->height;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(img.width) * img.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  img.rgba.resize(bottomUp.size());
  size_t row = static_cast<size_t>(img.width) * 4;
  for (int y = 0; y < img.height; ++y)
    std::copy_n(bottomUp.begin() + static_cast<long>((img.height - 1 - y) * row), row,
                img.rgba.begin() + static_cast<long>(y * row));
  return img;
}

}  // namespace fw
