// Draws a frame of the current engine with OpenGL ES 3.0: the world through the
// main camera (lit flat-shaded primitives, sprites, 3D labels) over the sky, the
// post-processing colorize over the world, then the screen controls (images and
// text labels of every canvas, in drawing order). Main thread, with the GL
// context current; one Renderer per context.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace fw {

class Engine;

// RGBA pixels, rows from the top (as PNG files store them).
struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // The pixel at (x, y) in screen coordinates: origin bottom-left, y up.
  const uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
  }
};

class Renderer {
 public:
  // Compiles the shaders, uploads the meshes, reads the default fonts from
  // `assets`/fonts/ and makes the GL ready for the draws every scene starts with
  // (into the current framebuffer, before any frame's clear). Throws
  // std::runtime_error naming a missing font file, or on a GL failure.
  explicit Renderer(const std::filesystem::path& assets);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the engine's scene into the current framebuffer at the engine's screen size.
  void RenderFrame(Engine& engine);
  // Milliseconds the last frame's screen controls took to lay out and submit.
  double controlsMs() const { return controlsMs_; }
  // The current framebuffer (read before swapping).
  PixelImage ReadPixels() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  double controlsMs_ = 0;
};

// Writes `image` as a PNG file. Throws std::runtime_error naming the file on failure.
void WritePng(const PixelImage& image, const std::filesystem::path& file);

}  // namespace fw
