// Field declarations and the material colour of the primitive renderer.
#include "platform/render/mesh_renderer.h"

#include <array>

#include "platform/errors.h"

namespace fw {

namespace {
// Must keep the order of PrimitiveMesh: Read casts the index to the enum and Show indexes by it,
// so "capsule" at 2 is Capsule.
constexpr std::array<const char*, 5> kMeshNames = {"box", "sphere", "capsule", "cylinder", "plane"};
constexpr std::string_view kColorProperty = "_Color";

void CheckProperty(std::string_view property) {
  if (property != kColorProperty)
    throw SceneError("the material has no colour property \"" + std::string(property) +
                     "\" (it has \"_Color\")");
}
}  // namespace

void FieldTraits<PrimitiveMesh>::Read(const Json& v, PrimitiveMesh& out, const LoadContext& ctx) {
  if (v.is_string())
    for (size_t i = 0; i < kMeshNames.size(); ++i)
      if (v.get<std::string>() == kMeshNames[i]) {
        out = static_cast<PrimitiveMesh>(i);
        return;
      }
  // Reached for a value that is not a string as well as for an unknown name; `out` is not written
  // in either case.
  ctx.Fail(R"(expected "box", "sphere", "capsule", "cylinder" or "plane")");
}

Json FieldTraits<PrimitiveMesh>::Show(PrimitiveMesh m) {
  return kMeshNames[static_cast<size_t>(m)];
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  // The tint is left out, so it is no scene field and stays white until code sets it.
  t.Field("mesh", &MeshRenderer::mesh)
      .Field("size", &MeshRenderer::size)
      .Field("center", &MeshRenderer::center)
      .Field("color", &MeshRenderer::color);
}

void MeshRenderer::SetColor(std::string_view property, Color c) {
  // Checked first, so a wrong name throws before the tint changes.
  CheckProperty(property);
  tint = c;
}

Color MeshRenderer::GetColor(std::string_view property) const {
  CheckProperty(property);
  return tint;
}

}  // namespace fw
