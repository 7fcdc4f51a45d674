// The OpenGL ES 3.0 renderer: shaders, meshes and textures, and one frame:
// sky, opaque primitives, transparent sprites and 3D labels (far to near), then
// the screen controls of every canvas in drawing order.
#include "platform/render/renderer.h"

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render/camera_shake.h"
#include "platform/render/font.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/meshes.h"
#include "platform/render/palette.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/shaders.h"
#include "platform/render/sky.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"

namespace fw {

namespace {

// Column-major 4x4 matrices, as GL reads them.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
};

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.at(i, k) * b.at(k, j);
      r.at(i, j) = s;
    }
  return r;
}

Mat4 Translation(Vec3 v) {
  Mat4 r;
  r.at(0, 3) = v.x;
  r.at(1, 3) = v.y;
  r.at(2, 3) = v.z;
  return r;
}

Mat4 Scaling(Vec3 s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

Mat4 Rotation(Quat q) {
  Mat4 r;
  Vec3 cols[3] = {q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}};
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = cols[c].x;
    r.at(1, c) = cols[c].y;
    r.at(2, c) = cols[c].z;
  }
  return r;
}

Mat4 LocalMatrix(const Transform& t) {
  return Translation(t.localPosition()) * Rotation(t.localRotation()) * Scaling(t.localScale());
}

Mat4 WorldMatrix(const Transform& t) {
  return t.parent() ? WorldMatrix(*t.parent()) * LocalMatrix(t) : LocalMatrix(t);
}

// Where the picture is drawn from: the camera's position, moved by its shake.
Vec3 EyeOf(const Camera& cam) {
  const Transform& t = cam.transform();
  auto* shake = cam.GetComponent<CameraShake>();
  Vec2 o = shake ? shake->offset() : Vec2{};
  return t.position() + t.right() * o.x + t.up() * o.y;
}

// The camera's view: its local frame turned half a turn about Y, so that its
// forward (+Z) becomes GL's -Z and its right (-X) GL's +X.
Mat4 ViewProjection(const Camera& cam) {
  Mat4 flip = Scaling({-1, 1, -1});
  Mat4 view = flip * Rotation(cam.transform().rotation().inverse()) * Translation(-EyeOf(cam));
  float f = 1 / cam.TanHalfFov();
  float n = cam.nearClipPlane, fa = cam.farClipPlane;
  Mat4 p;
  p.at(0, 0) = f / cam.aspect();
  p.at(1, 1) = f;
  p.at(2, 2) = (fa + n) / (n - fa);
  p.at(2, 3) = 2 * fa * n / (n - fa);
  p.at(3, 2) = -1;
  p.at(3, 3) = 0;
  return p * view;
}

Mat4 PixelOrtho(float w, float h) {
  Mat4 r;
  r.at(0, 0) = 2 / w;
  r.at(1, 1) = 2 / h;
  r.at(0, 3) = -1;
  r.at(1, 3) = -1;
  return r;
}

GLuint Compile(GLenum kind, const std::string& source) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    throw std::runtime_error(std::string("shader does not compile: ") + log);
  }
  return s;
}

class Program {
 public:
  Program(const char* vertex, const char* fragmentBody) {
    std::string fragment =
        std::string(shaders::kFragmentHeader) + shaders::kColorize + fragmentBody;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetProgramInfoLog(id_, sizeof log, nullptr, log);
      throw std::runtime_error(std::string("shaders do not link: ") + log);
    }
  }
  ~Program() { glDeleteProgram(id_); }
  void Use() const { glUseProgram(id_); }
  GLint Loc(const char* name) {
    auto it = locations_.find(name);
    if (it == locations_.end())
      it = locations_.emplace(name, glGetUniformLocation(id_, name)).first;
    return it->second;
  }
  void Set(const char* name, const Mat4& m) { glUniformMatrix4fv(Loc(name), 1, GL_FALSE, m.m); }
  void Set(const char* name, Color c) { glUniform4f(Loc(name), c.r, c.g, c.b, c.a); }
  void Set(const char* name, Vec3 v) { glUniform3f(Loc(name), v.x, v.y, v.z); }
  void Set(const char* name, Vec2 v) { glUniform2f(Loc(name), v.x, v.y); }
  void Set(const char* name, float f) { glUniform1f(Loc(name), f); }
  void Set(const char* name, int i) { glUniform1i(Loc(name), i); }

 private:
  GLuint id_;
  std::map<std::string, GLint> locations_;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};

GpuMesh UploadMesh(const std::vector<float>& positions) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)),
               positions.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  m.count = static_cast<GLsizei>(positions.size() / 3);
  return m;
}

void Free(GpuMesh& m) {
  glDeleteBuffers(1, &m.vbo);
  glDeleteVertexArrays(1, &m.vao);
}

// A quad vertex: position, texture coordinate, point relative to the shape's centre.
struct QuadVertex {
  float x, y, z, u, v, sx, sy;
};

// Adds the two triangles of the rectangle (x0, y0)-(x1, y1) in a plane; `shape`
// gives the shape coordinates at the corners.
void AddRect(std::vector<QuadVertex>& out, float x0, float y0, float x1, float y1, float u0,
             float v0, float u1, float v1, Vec2 shape0 = {}, Vec2 shape1 = {}) {
  QuadVertex a{x0, y0, 0, u0, v0, shape0.x, shape0.y}, b{x1, y0, 0, u1, v0, shape1.x, shape0.y},
      c{x1, y1, 0, u1, v1, shape1.x, shape1.y}, d{x0, y1, 0, u0, v1, shape0.x, shape1.y};
  out.insert(out.end(), {a, b, c, a, c, d});
}

Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A button that is not interactable looks faded and greyed, so it reads as off.
Color Disabled(Color c) {
  float grey = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  auto toward = [&](float v) { return v + (grey - v) * palette::kDisabledGreying; };
  return {toward(c.r), toward(c.g), toward(c.b), c.a * palette::kDisabledAlpha};
}

bool IsDisabledButton(const GameObject& o) {
  const auto* b = o.GetComponent<Button>();
  return b && b->enabled() && !b->interactable;
}

Color TintOf(Engine& engine) {
  for (Component* c : engine.liveComponents())
    if (auto* v = dynamic_cast<PostProcessVolume*>(c); v && v->profile && v->isActiveAndEnabled()) {
      Color32 k = v->profile->colorize;
      return {k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, k.a / 255.0f};
    }
  return Color::clear();
}

GLuint MakeTexture(int w, int h, bool oneByte, const uint8_t* pixels) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, oneByte ? GL_R8 : GL_RGBA8, w, h, 0, oneByte ? GL_RED : GL_RGBA,
               GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

}  // namespace

struct Renderer::Impl {
  Program mesh{shaders::kMeshVertex, shaders::kMeshFragment};
  Program shape{shaders::kQuadVertex, shaders::kShapeFragment};
  Program text{shaders::kQuadVertex, shaders::kTextFragment};
  Program sky{shaders::kSkyVertex, shaders::kSkyFragment};
  std::map<PrimitiveMesh, GpuMesh> unitMeshes;
  std::map<std::pair<float, float>, GpuMesh> capsules;  // by radius and height
  GLuint quadVao = 0, quadVbo = 0, emptyVao = 0, white = 0;
  // Textures of sprites and font atlases, freed once their owner is gone.
  struct Texture {
    std::weak_ptr<const void> owner;
    GLuint id;
    uint32_t version = 0;  // of a font atlas
  };
  std::map<const void*, Texture> textures;
  FontRef regular, bold;
  int width = 0, height = 0;
  Color tint;
  // Per-frame lists kept between frames, so drawing allocates nothing once warm.
  struct Transparent {
    float distance;
    Component* c;
  };
  std::vector<Transparent> later;
  std::vector<const MeshRenderer*> solid;
  std::vector<QuadVertex> quads;
  std::vector<QuadVertex>& Quads() {
    quads.clear();
    return quads;
  }

  explicit Impl(const std::filesystem::path& assets);
  ~Impl();

  GLuint TextureOf(const std::shared_ptr<const Sprite>& s);
  GLuint TextureOf(const std::shared_ptr<const Font>& f);
  void ForgetExpiredTextures();
  const GpuMesh& Capsule(float radius, float height);
  const GpuMesh& MeshFor(const MeshRenderer& r);
  Mat4 ShapeMatrix(const MeshRenderer& r, float grow = 0) const;
  void DrawMesh(const MeshRenderer& r);
  void DrawOutline(const MeshRenderer& r);
  void DrawQuads(const std::vector<QuadVertex>& vertices);

  void DrawSky(Engine& engine);
  void DrawWorld(Engine& engine, const Camera& cam);
  void DrawSprite(const SpriteRenderer& s, const Mat4& viewProj);
  void DrawTextMesh(const TextMesh& t, const Mat4& viewProj);
  void DrawParticles(const ParticleEmitter& e, const Mat4& viewProj, Quat facing);
  void DrawControls(Engine& engine);
  void DrawImage(const Image& img, const ControlBox& box, const Mat4& ortho);
  void DrawShape(GLuint tex, ScreenRect r, Color color, float radius, FillMethod fill, float amount,
                 const Mat4& mvp);
  void DrawLabel(const Text& t, const ControlBox& box, const Mat4& ortho);
  const FontRef& FontFor(const FontRef& chosen, bool isBold) const {
    return chosen ? chosen : (isBold ? bold : regular);
  }
};

Renderer::Impl::Impl(const std::filesystem::path& assets) {
  regular = Font::Load(assets / kDefaultFont, kDefaultFont);
  bold = Font::Load(assets / kDefaultBoldFont, kDefaultBoldFont);
  unitMeshes[PrimitiveMesh::Box] = UploadMesh(meshes::Box());
  unitMeshes[PrimitiveMesh::Sphere] = UploadMesh(meshes::Sphere());
  unitMeshes[PrimitiveMesh::Cylinder] = UploadMesh(meshes::Cylinder());
  unitMeshes[PrimitiveMesh::Plane] = UploadMesh(meshes::Plane());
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
  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  white = MakeTexture(1, 1, false, whitePixel);
  if (GLenum e = glGetError(); e != GL_NO_ERROR)
    throw std::runtime_error("OpenGL ES set-up failed (error " + std::to_string(e) + ")");
}

Renderer::Impl::~Impl() {
  for (auto& [kind, m] : unitMeshes) Free(m);
  for (auto& [key, m] : capsules) Free(m);
  for (auto& [key, t] : textures) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &white);
  glDeleteBuffers(1, &quadVbo);
  glDeleteVertexArrays(1, &quadVao);
  glDeleteVertexArrays(1, &emptyVao);
}

void Renderer::Impl::ForgetExpiredTextures() {
  std::erase_if(textures, [](auto& kv) {
    bool gone = kv.second.owner.expired();
    if (gone) glDeleteTextures(1, &kv.second.id);
    return gone;
  });
}

GLuint Renderer::Impl::TextureOf(const std::shared_ptr<const Sprite>& s) {
  if (!s) return white;
  if (auto it = textures.find(s.get()); it != textures.end() && !it->second.owner.expired())
    return it->second.id;
  ForgetExpiredTextures();  // also a freed sprite whose address is reused
  GLuint id = MakeTexture(s->width, s->height, false, s->rgba.data());
  textures[s.get()] = {s, id};
  return id;
}

// Call after laying out the text to draw, which may have added glyphs.
GLuint Renderer::Impl::TextureOf(const std::shared_ptr<const Font>& f) {
  auto it = textures.find(f.get());
  if (it != textures.end() && !it->second.owner.expired()) {
    if (it->second.version != f->atlasVersion()) {
      glBindTexture(GL_TEXTURE_2D, it->second.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED,
                      GL_UNSIGNED_BYTE, f->atlas().data());
      it->second.version = f->atlasVersion();
    }
    return it->second.id;
  }
  ForgetExpiredTextures();
  GLuint id = MakeTexture(Font::kAtlasSize, Font::kAtlasSize, true, f->atlas().data());
  textures[f.get()] = {f, id, f->atlasVersion()};
  return id;
}

const GpuMesh& Renderer::Impl::Capsule(float radius, float height) {
  std::pair<float, float> key{radius, height};
  auto it = capsules.find(key);
  if (it == capsules.end())
    it = capsules.emplace(key, UploadMesh(meshes::Capsule(radius, height))).first;
  return it->second;
}

const GpuMesh& Renderer::Impl::MeshFor(const MeshRenderer& r) {
  if (r.mesh != PrimitiveMesh::Capsule) return unitMeshes[r.mesh];
  return Capsule(r.size.x / 2, r.size.y);
}

// `grow`: world units added on every side (for the outline).
Mat4 Renderer::Impl::ShapeMatrix(const MeshRenderer& r, float grow) const {
  Mat4 m = WorldMatrix(r.transform()) * Translation(r.center);
  switch (r.mesh) {
    case PrimitiveMesh::Capsule:
      return m;
    case PrimitiveMesh::Plane:
      return m * Scaling({r.size.x, 1, r.size.z});
    default:
      return m * Scaling(r.size + Vec3{2, 2, 2} * grow);
  }
}

void Renderer::Impl::DrawMesh(const MeshRenderer& r) {
  const GpuMesh& m = MeshFor(r);
  mesh.Set("uModel", ShapeMatrix(r));
  mesh.Set("uColor", r.drawnColor());
  mesh.Set("uLit", 1.0f);
  glBindVertexArray(m.vao);
  glDrawArrays(GL_TRIANGLES, 0, m.count);
}

// The shape grown a little and drawn dark with its front faces culled: only a
// rim around the silhouette shows, which keeps touching parts apart.
void Renderer::Impl::DrawOutline(const MeshRenderer& r) {
  if (r.mesh == PrimitiveMesh::Plane) return;
  const float w = palette::kOutlineWidth;
  const GpuMesh& m = r.mesh == PrimitiveMesh::Capsule ? Capsule(r.size.x / 2 + w, r.size.y + 2 * w)
                                                      : unitMeshes[r.mesh];
  mesh.Set("uModel", ShapeMatrix(r, w));
  mesh.Set("uColor", Shade(r.drawnColor(), palette::kOutlineShade));
  mesh.Set("uLit", 0.0f);
  glBindVertexArray(m.vao);
  glDrawArrays(GL_TRIANGLES, 0, m.count);
}

void Renderer::Impl::DrawQuads(const std::vector<QuadVertex>& vertices) {
  if (vertices.empty()) return;
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex)),
               vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

void Renderer::Impl::DrawSky(Engine& engine) {
  Color top = palette::kSkyTop, bottom = palette::kSkyBottom;
  for (Component* c : engine.liveComponents())
    if (auto* s = dynamic_cast<Sky*>(c); s && s->isActiveAndEnabled()) {
      top = s->top;
      bottom = s->bottom;
      break;
    }
  sky.Use();
  sky.Set("uTop", top);
  sky.Set("uBottom", bottom);
  sky.Set("uTint", tint);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Renderer::Impl::DrawWorld(Engine& engine, const Camera& cam) {
  Mat4 viewProj = ViewProjection(cam);
  const Transform& ct = cam.transform();
  Vec3 eye = EyeOf(cam);
  // The key light comes from above, behind and a little left of the camera, so
  // the faces toward the viewer are bright and each side shows its own shade.
  Vec3 toLight = (ct.up() * 0.6f - ct.forward() * 0.7f - ct.right() * 0.3f).normalized();

  later.clear();
  solid.clear();
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  mesh.Use();
  mesh.Set("uViewProj", viewProj);
  mesh.Set("uLightDir", toLight);
  mesh.Set("uSkyLight", palette::kSkyLight);
  mesh.Set("uGroundLight", palette::kGroundLight);
  mesh.Set("uSunLight", palette::kSunLight);
  mesh.Set("uEye", eye);
  mesh.Set("uTint", tint);
  for (Component* c : engine.liveComponents()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
      if (r->drawnColor().a < 1)
        later.push_back({Distance(eye, r->transform().position()), c});
      else
        solid.push_back(r);
    } else if (dynamic_cast<SpriteRenderer*>(c) || dynamic_cast<TextMesh*>(c) ||
               dynamic_cast<ParticleEmitter*>(c)) {
      later.push_back({Distance(eye, c->transform().position()), c});
    }
  }
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  for (const MeshRenderer* r : solid) DrawOutline(*r);
  glDisable(GL_CULL_FACE);
  for (const MeshRenderer* r : solid) DrawMesh(*r);
  // Far to near, drawn over what is behind them without hiding each other.
  std::stable_sort(later.begin(), later.end(), [](const Transparent& a, const Transparent& b) {
    return a.distance > b.distance;
  });
  glDepthMask(GL_FALSE);
  for (const Transparent& t : later) {
    if (auto* r = dynamic_cast<MeshRenderer*>(t.c)) {
      mesh.Use();
      DrawMesh(*r);
    } else if (auto* s = dynamic_cast<SpriteRenderer*>(t.c)) {
      DrawSprite(*s, viewProj);
    } else if (auto* e = dynamic_cast<ParticleEmitter*>(t.c)) {
      DrawParticles(*e, viewProj, ct.rotation());
    } else {
      DrawTextMesh(*static_cast<TextMesh*>(t.c), viewProj);
    }
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
}

// The image runs along the object's right (local -X): u grows as local x falls.
void Renderer::Impl::DrawSprite(const SpriteRenderer& s, const Mat4& viewProj) {
  float hw = s.size.x / 2, hh = s.size.y / 2;
  std::vector<QuadVertex>& v = Quads();
  AddRect(v, hw, -hh, -hw, hh, 0, 1, 1, 0, {-hw, -hh}, {hw, hh});
  shape.Use();
  shape.Set("uMvp", viewProj * WorldMatrix(s.transform()));
  shape.Set("uColor", s.color);
  shape.Set("uHalfSize", Vec2{hw, hh});
  shape.Set("uRadius", std::min(s.cornerRadius, std::min(hw, hh)));
  shape.Set("uRadialFill", 2.0f);
  shape.Set("uTint", tint);
  shape.Set("uTex", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureOf(s.sprite));
  DrawQuads(v);
}

// Each live particle a disc facing the camera (turned as the camera is).
void Renderer::Impl::DrawParticles(const ParticleEmitter& e, const Mat4& viewProj, Quat facing) {
  shape.Use();
  shape.Set("uRadialFill", 2.0f);
  shape.Set("uTint", tint);
  shape.Set("uTex", 0);
  shape.Set("uHalfSize", Vec2{0.5f, 0.5f});
  shape.Set("uRadius", 0.5f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, white);
  std::vector<QuadVertex>& v = Quads();
  AddRect(v, 0.5f, -0.5f, -0.5f, 0.5f, 0, 1, 1, 0, {-0.5f, -0.5f}, {0.5f, 0.5f});
  for (const ParticleEmitter::Particle& p : e.particles()) {
    if (!p.alive) continue;
    float d = e.SizeOf(p);
    shape.Set("uMvp", viewProj * Translation(p.position) * Rotation(facing) * Scaling({d, d, 1}));
    shape.Set("uColor", e.ColorOf(p));
    DrawQuads(v);
  }
}

void Renderer::Impl::DrawTextMesh(const TextMesh& t, const Mat4& viewProj) {
  const FontRef& font = FontFor(t.font, t.bold);
  std::vector<QuadVertex>& v = Quads();
  for (const GlyphQuad& q : font->Layout(t.text, t.size, 0, 0, t.alignment))
    AddRect(v, -q.x0, q.y0, -q.x1, q.y1, q.u0, q.v0, q.u1, q.v1);
  text.Use();
  text.Set("uMvp", viewProj * WorldMatrix(t.transform()));
  text.Set("uColor", t.color);
  text.Set("uTint", tint);
  text.Set("uTex", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureOf(font));
  DrawQuads(v);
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
  std::vector<QuadVertex>& v = Quads();
  AddRect(v, r.x, r.y, x1, r.y + r.height, 0, 1, u1, 0, {r.x - c.x, r.y - c.y},
          {x1 - c.x, r.y + r.height - c.y});
  shape.Use();
  shape.Set("uMvp", mvp);
  shape.Set("uColor", color);
  shape.Set("uHalfSize", Vec2{r.width / 2, r.height / 2});
  shape.Set("uRadius", std::min(radius, std::min(r.width, r.height) / 2));
  shape.Set("uRadialFill", fill == FillMethod::Radial ? amount : 2.0f);
  shape.Set("uTint", Color::clear());
  shape.Set("uTex", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  DrawQuads(v);
}

void Renderer::Impl::DrawImage(const Image& img, const ControlBox& box, const Mat4& ortho) {
  GLuint tex = TextureOf(img.sprite);
  float radius = img.cornerRadius * std::min(box.scale.x, box.scale.y);
  Color color = IsDisabledButton(*box.object) ? Disabled(img.color) : img.color;
  if (img.shadow > 0) {
    ScreenRect below = box.rect;
    below.y -= img.shadow * box.scale.y;
    DrawShape(tex, below, Shade(color, palette::kShadowShade), radius, img.fillMethod,
              img.fillAmount, ortho);
  }
  DrawShape(tex, box.rect, color, radius, img.fillMethod, img.fillAmount, ortho);
}

void Renderer::Impl::DrawLabel(const Text& t, const ControlBox& box, const Mat4& ortho) {
  const FontRef& font = FontFor(t.font, t.bold);
  float size = static_cast<float>(t.fontSize) * box.scale.y;
  if (size <= 0 || t.text.empty()) return;
  std::vector<QuadVertex>& v = Quads();
  const ScreenRect& r = box.rect;
  for (const GlyphQuad& q : font->Layout(t.text, size, r.width, r.height, t.alignment))
    AddRect(v, r.x + q.x0, r.y + q.y0, r.x + q.x1, r.y + q.y1, q.u0, q.v0, q.u1, q.v1);
  text.Use();
  text.Set("uMvp", ortho);
  text.Set("uColor", t.color);
  text.Set("uTint", Color::clear());
  text.Set("uTex", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureOf(font));
  DrawQuads(v);
}

void Renderer::Impl::DrawControls(Engine& engine) {
  Mat4 ortho = PixelOrtho(static_cast<float>(width), static_cast<float>(height));
  for (const ControlBox& box : ControlsInDrawOrder(engine))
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
  r.width = engine.config().screenWidth;
  r.height = engine.config().screenHeight;
  r.tint = TintOf(engine);
  glViewport(0, 0, r.width, r.height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  r.DrawSky(engine);
  if (Camera* cam = Camera::main()) r.DrawWorld(engine, *cam);
  auto controlsStart = std::chrono::steady_clock::now();
  r.DrawControls(engine);
  controlsMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - controlsStart)
          .count();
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

void WritePng(const PixelImage& image, const std::filesystem::path& file) {
  // Encoded in memory and written here: stb's own file writer does not check
  // its writes, so a full disk would leave a broken file unreported.
  std::vector<unsigned char> png;
  auto append = [](void* out, void* bytes, int n) {
    auto* p = static_cast<unsigned char*>(bytes);
    static_cast<std::vector<unsigned char>*>(out)->insert(
        static_cast<std::vector<unsigned char>*>(out)->end(), p, p + n);
  };
  bool ok = stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                                   image.width * 4) != 0;
  std::FILE* out = ok ? std::fopen(file.c_str(), "wb") : nullptr;
  int error = errno;
  if (out) {
    ok = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    ok = std::fclose(out) == 0 && ok;
    error = errno;
  }
  if (!out || !ok)
    throw std::runtime_error("cannot write screenshot " + file.string() + ": " +
                             std::strerror(error));
}

}  // namespace fw
