// Sprite loading: PNG (or any stb_image format) decoded to RGBA, cached per engine.
#include "platform/render/sprite.h"

#include <stb_image.h>

#include <fstream>
#include <iterator>
#include <map>

#include "platform/engine.h"
#include "platform/shared.h"

namespace fw {

namespace {

// Maps asset paths to decoded images, so that fields and direct calls naming the same path share
// one Sprite. FieldTraits::Read and LoadSprite both go through Cached, which calls Decode on a
// miss; they differ only in how the failure callback reports the error. The transparent comparator
// lets a string_view be looked up without building a string.
Shared<std::map<std::string, SpriteRef, std::less<>>> gSprites;

// Decodes `file`; the reason on failure.
SpriteRef Decode(const std::filesystem::path& file, std::string assetPath, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read sprite " + file.string();
    return nullptr;
  }
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds, so the buffer is w * h * 4 bytes even when
  // `channels` comes back as 3.
  unsigned char* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    *error = "sprite " + file.string() + " is not an image (" + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  s->path = std::move(assetPath);
  s->width = w;
  s->height = h;
  s->rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return s;
}

SpriteRef Cached(std::string_view assetPath, const std::filesystem::path& file,
                 const std::function<void(const std::string&)>& fail) {
  auto& cache = gSprites.get();
  // The key is the asset path alone, so a hit never touches the file, even if it has changed on
  // disk since.
  if (auto it = cache.find(assetPath); it != cache.end()) return it->second;
  std::string error;
  SpriteRef s = Decode(file, std::string(assetPath), &error);
  // When `fail` throws, nothing is cached and the next request tries the file again.
  if (!s) fail(error);
  cache.emplace(std::string(assetPath), s);
  return s;
}

}  // namespace

void FieldTraits<SpriteRef>::Read(const Json& v, SpriteRef& out, const LoadContext& ctx) {
  std::string path = ReadAssetRef(v, ctx);
  if (path.empty()) {
    out = nullptr;
    return;
  }
  out = Cached(path, ctx.AssetFile(path), [&](const std::string& e) { ctx.Fail(e); });
}

Json FieldTraits<SpriteRef>::Show(const SpriteRef& s) { return s ? Json(s->path) : Json(); }

SpriteRef LoadSprite(std::string_view assetPath) {
  Engine& e = Engine::Current();
  return Cached(assetPath, e.AssetPath(assetPath),
                [&](const std::string& m) { throw DataError(std::string(assetPath), "", "", m); });
}

}  // namespace fw
