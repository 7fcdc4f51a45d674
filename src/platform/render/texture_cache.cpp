// Sprite and font-atlas textures by owner.
#include "platform/render/texture_cache.h"

#include <algorithm>

#include "platform/render/gl_resources.h"

namespace fw {

// Keeps one GL texture per sprite or font, keyed by the owner's address. A weak pointer beside
// each texture tells whether that owner still lives, without keeping it alive. Both Of overloads
// look up the address and fall back to Make, which first clears out dead entries.
TextureCache::TextureCache() {
  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  white_ = MakeTexture(1, 1, false, whitePixel);
}

TextureCache::~TextureCache() {
  for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &white_);
}

void TextureCache::ForgetExpired() {
  std::erase_if(textures_, [](auto& kv) {
    bool gone = kv.second.owner.expired();
    // The map holds only the texture's id, so the GL object must be deleted before the entry goes.
    if (gone) glDeleteTextures(1, &kv.second.id);
    return gone;
  });
}

GLuint TextureCache::Make(const std::shared_ptr<const void>& owner, int w, int h, bool oneByte,
                          const uint8_t* pixels, uint32_t version) {
  ForgetExpired();  // also a freed owner whose address is reused
  GLuint id = MakeTexture(w, h, oneByte, pixels);
  textures_[owner.get()] = {owner, id, version};
  return id;
}

GLuint TextureCache::Of(const SpriteRef& s) {
  if (!s) return white_;
  // An address match is not enough: a new sprite may sit where a freed one was, and the expired
  // owner exposes that.
  if (auto it = textures_.find(s.get()); it != textures_.end() && !it->second.owner.expired())
    return it->second.id;
  return Make(s, s->width, s->height, false, s->rgba.data(), 0);
}

GLuint TextureCache::Of(const FontRef& f) {
  auto it = textures_.find(f.get());
  if (it == textures_.end() || it->second.owner.expired())
    return Make(f, Font::kAtlasSize, Font::kAtlasSize, true, f->atlas().data(), f->atlasVersion());
  if (it->second.version != f->atlasVersion()) {
    glBindTexture(GL_TEXTURE_2D, it->second.id);
    // Atlas rows are tightly packed single bytes; GL's default alignment of 4 would misread rows
    // whose width is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Replaces the whole atlas in the existing texture, so its id stays the same.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED,
                    GL_UNSIGNED_BYTE, f->atlas().data());
    it->second.version = f->atlasVersion();
  }
  return it->second.id;
}

}  // namespace fw
