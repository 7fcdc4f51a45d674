// Field declarations of the world sprite.
#include "platform/render/sprite_renderer.h"

namespace fw {

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
  t.Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("size", &SpriteRenderer::size)
      .Field("cornerRadius", &SpriteRenderer::cornerRadius);
}

}  // namespace fw
