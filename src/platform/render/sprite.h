// Sprites: PNG images under assets/ (by convention sprites/), decoded once per
// engine and shared by every field that names them. A scene that names a
// missing or broken image fails to load with an error naming the file.
// Main thread (the GL context's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fields.h"

namespace fw {

struct Sprite {
  std::string path;  // asset path, e.g. "sprites/coin.png"
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top, 4 bytes a pixel
};

// A field naming a sprite: {"asset": "sprites/coin.png"}; null is no sprite.
using SpriteRef = std::shared_ptr<const Sprite>;

template <>
struct FieldTraits<SpriteRef> {
  static void Read(const Json& v, SpriteRef& out, const LoadContext& ctx);
  static Json Show(const SpriteRef& s);
};

// The sprite at `assetPath` in the current engine's assets (cached). Throws
// DataError naming the file when it is missing or not an image.
SpriteRef LoadSprite(std::string_view assetPath);

}  // namespace fw
