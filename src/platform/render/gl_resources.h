// What the renderer keeps on the GL side: linked shader programs with their
// uniform locations, static meshes and textures. Main thread, with the GL
// context current.
#pragma once

#include <GLES3/gl3.h>

#include <map>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render/mat4.h"

namespace fw {

class Program {
 public:
  // Throws std::runtime_error with the GL's log when the shaders do not compile or link.
  Program(const char* vertex, const char* fragment);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void Use() const { glUseProgram(id_); }
  void Set(const char* name, const Mat4& m) { glUniformMatrix4fv(Loc(name), 1, GL_FALSE, m.m); }
  void Set(const char* name, Color c) { glUniform4f(Loc(name), c.r, c.g, c.b, c.a); }
  void Set(const char* name, Vec3 v) { glUniform3f(Loc(name), v.x, v.y, v.z); }
  void Set(const char* name, Vec2 v) { glUniform2f(Loc(name), v.x, v.y); }
  void Set(const char* name, float f) { glUniform1f(Loc(name), f); }
  void Set(const char* name, int i) { glUniform1i(Loc(name), i); }

 private:
  GLint Loc(const char* name);
  GLuint id_;
  std::map<std::string, GLint, std::less<>> locations_;
};

// A static triangle list of positions (attribute 0).
struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};
GpuMesh UploadMesh(const std::vector<float>& positions);
void Free(GpuMesh& m);

// A linearly filtered, edge-clamped texture: one byte a pixel (red) or RGBA.
GLuint MakeTexture(int w, int h, bool oneByte, const uint8_t* pixels);

}  // namespace fw
