// The GL textures of sprites and font atlases, made on first use and freed
// once their sprite or font is gone; a font atlas is uploaded again when
// glyphs were added to it. Main thread, with the GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/render/font.h"
#include "platform/render/sprite.h"

namespace fw {

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A 1x1 white texture for plain shapes.
  GLuint white() const { return white_; }
  // The sprite's texture; white for no sprite.
  GLuint Of(const SpriteRef& s);
  // The font's atlas with every glyph baked so far. An upload after a draw that
  // reads the texture makes the GL wait for that draw: call it before the frame's first draw.
  GLuint Of(const FontRef& f);

 private:
  struct Texture {
    std::weak_ptr<const void> owner;
    GLuint id;
    uint32_t version = 0;  // of a font atlas
  };
  void ForgetExpired();
  GLuint Make(const std::shared_ptr<const void>& owner, int w, int h, bool oneByte,
              const uint8_t* pixels, uint32_t version);

  std::map<const void*, Texture> textures_;
  GLuint white_ = 0;
};

}  // namespace fw
