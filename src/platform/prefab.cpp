// Template handles and template fields.
#include "platform/prefab.h"

namespace fw {

// Turns an asset reference into a shared template handle and back for display; an empty handle
// means no template and shows as null.
const std::string& Prefab::path() const {
  static const std::string kNone;
  return data_ ? data_->path : kNone;
}

void FieldTraits<Prefab>::Read(const Json& v, Prefab& out, const LoadContext& ctx) {
  std::string path = ReadAssetRef(v, ctx);
  out = path.empty() ? Prefab() : ctx.LoadPrefab(path);
}

Json FieldTraits<Prefab>::Show(const Prefab& p) { return p ? Json{{"asset", p.path()}} : Json(); }

}  // namespace fw
