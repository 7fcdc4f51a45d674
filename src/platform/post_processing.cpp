// Loading of shared post-processing settings, one object per asset per engine.
#include "platform/post_processing.h"

#include <map>

#include "platform/json_reader.h"
#include "platform/shared.h"

namespace fw {

namespace {
// Turns an asset reference in scene data into a shared settings object. The first read of a path
// parses and checks the file, then caches the object; later reads of that path return the same
// pointer, so a colour written at run time is seen by every holder. The cache holds a reference
// too, which keeps the object alive between scenes.
Shared<std::map<std::string, PostProcessProfile>> gProfiles;

// 300 fails the unsigned test, -1 the signed one, and 12.0 is a float and fails both.
uint8_t ReadByte(const Json& v, const LoadContext& ctx) {
  // Unsigned first: a huge value must not wrap into range.
  bool ok = v.is_number_unsigned() ? v.get<uint64_t>() <= 255
                                   : v.is_number_integer() && v.get<int64_t>() >= 0;
  if (!ok) ctx.Fail("colorize entries are integers 0 to 255");
  return static_cast<uint8_t>(v.get<uint64_t>());
}
}  // namespace

void FieldTraits<PostProcessProfile>::Read(const Json& v, PostProcessProfile& out,
                                           const LoadContext& ctx) {
  if (v.is_null()) {
    out = nullptr;
    return;
  }
  if (!v.is_object() || !v.contains("asset") || !v["asset"].is_string())
    ctx.Fail("expected {\"asset\": \"path\"}");
  std::string path = v["asset"].get<std::string>();
  auto& cache = gProfiles.get();
  if (auto it = cache.find(path); it != cache.end()) {
    out = it->second;
    return;
  }
  Json doc;
  try {
    doc = ReadJsonFile(ctx.AssetFile(path), path);
  } catch (const DataError& e) {
    ctx.Fail("broken post-processing settings " + std::string(e.what()));
  }
  if (!doc.is_object()) ctx.Fail("broken post-processing settings " + path + ": not an object");
  for (const auto& [key, value] : doc.items())
    if (key != "colorize") ctx.Fail(path + ": unknown key \"" + Clip(key) + "\"");
  auto settings = std::make_shared<PostProcessSettings>();
  settings->path = path;
  // Without the key the colour stays at its default, white with alpha 0. The test comes first
  // because operator[] on a non-const object would insert the key.
  if (doc.contains("colorize")) {
    const Json& c = doc["colorize"];
    if (!c.is_array() || c.size() != 4) ctx.Fail("colorize is [r, g, b, a]");
    settings->colorize = {ReadByte(c[0], ctx), ReadByte(c[1], ctx), ReadByte(c[2], ctx),
                          ReadByte(c[3], ctx)};
  }
  // Cached only after the checks.
  cache.emplace(path, settings);
  out = settings;
}

Json FieldTraits<PostProcessProfile>::Show(const PostProcessProfile& p) {
  if (!p) return nullptr;
  // Shows the current colour, not the asset reference that Read takes.
  return Json::array({p->colorize.r, p->colorize.g, p->colorize.b, p->colorize.a});
}

}  // namespace fw
