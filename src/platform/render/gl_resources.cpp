// Shader compilation and linking, mesh and texture uploads.
#include "platform/render/gl_resources.h"

#include <stdexcept>

namespace fw {

namespace {

// Frees `id` and throws with the GL's log unless `ok`.
void Check(GLint ok, GLuint id, void (*readLog)(GLuint, GLsizei, GLsizei*, GLchar*),
           void (*free)(GLuint), const char* what) {
  if (ok) return;
  char log[2048];
  readLog(id, sizeof log, nullptr, log);
  // The log belongs to the object, so it is copied out before the object is deleted.
  free(id);
  throw std::runtime_error(std::string(what) + log);
}

GLuint Compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  Check(ok, s, glGetShaderInfoLog, glDeleteShader, "shader does not compile: ");
  return s;
}

}  // namespace

Program::Program(const char* vertex, const char* fragment) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // An attached shader is only marked for deletion here; GL drops it once the program is deleted,
  // so the destructor has no shaders to free.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  // The destructor does not run when the constructor throws, so Check deletes the program itself
  // on failure.
  Check(ok, id_, glGetProgramInfoLog, glDeleteProgram, "shaders do not link: ");
}

Program::~Program() { glDeleteProgram(id_); }

// Asks GL once per name and keeps the answer, even the -1 for a uniform the program lacks, which
// glUniform calls silently ignore.
GLint Program::Loc(const char* name) {
  auto it = locations_.find(std::string_view(name));
  if (it == locations_.end()) it = locations_.emplace(name, glGetUniformLocation(id_, name)).first;
  return it->second;
}

GpuMesh UploadMesh(const std::vector<float>& positions) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)),
               positions.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // Ties the buffer bound to GL_ARRAY_BUFFER to the bound vertex array, so both binds must come
  // first.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  // Counts vertices, not floats: one triangle is 9 floats, giving 3.
  m.count = static_cast<GLsizei>(positions.size() / 3);
  return m;
}

void Free(GpuMesh& m) {
  glDeleteBuffers(1, &m.vbo);
  glDeleteVertexArrays(1, &m.vao);
}

GLuint MakeTexture(int w, int h, bool oneByte, const uint8_t* pixels) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows are tightly packed; at GL's default alignment of 4, a 5-pixel one-byte row would be read
  // as 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, oneByte ? GL_R8 : GL_RGBA8, w, h, 0, oneByte ? GL_RED : GL_RGBA,
               GL_UNSIGNED_BYTE, pixels);
  // Only level 0 is uploaded, and GL's default minifying filter needs mipmaps, without which the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

}  // namespace fw
