// Loading of shared post-processing settings, one object per asset per engine.
#include "platform/post_processing.h"

#include <fstream>
#include <map>

#include "platform/shared.h"

namespace fw {

namespace {
Shared<std::map<std::string, PostProcessProfile>> gProfiles;

uint8_t ReadByte(const Json& v, const LoadContext& ctx) {
  if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 255)
    ctx.Fail("colorize entries are integers 0 to 255");
  return static_cast<uint8_t>(v.get<int>());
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
  std::ifstream in(ctx.AssetFile(path));
  if (!in) ctx.Fail("cannot read post-processing settings " + path);
  Json doc = Json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) ctx.Fail("broken post-processing settings " + path);
  auto settings = std::make_shared<PostProcessSettings>();
  settings->path = path;
  if (doc.contains("colorize")) {
    const Json& c = doc["colorize"];
    if (!c.is_array() || c.size() != 4) ctx.Fail("colorize is [r, g, b, a]");
    settings->colorize = {ReadByte(c[0], ctx), ReadByte(c[1], ctx), ReadByte(c[2], ctx),
                          ReadByte(c[3], ctx)};
  }
  cache.emplace(path, settings);
  out = settings;
}

Json FieldTraits<PostProcessProfile>::Show(const PostProcessProfile& p) {
  if (!p) return nullptr;
  return Json::array({p->colorize.r, p->colorize.g, p->colorize.b, p->colorize.a});
}

}  // namespace fw
