// Field declarations of the screen image.
#include "platform/ui/image.h"

#include <array>

namespace fw {

namespace {
// Maps fill methods to and from their JSON names and declares an image's scene fields; the names
// must stay in the order of the FillMethod enumerators, whose values index them.
constexpr std::array<const char*, 3> kFillNames = {"none", "horizontal", "radial"};
}

// Names must match exactly, including case. A value that is not a string goes straight to the
// error.
void FieldTraits<FillMethod>::Read(const Json& v, FillMethod& out, const LoadContext& ctx) {
  if (v.is_string())
    for (size_t i = 0; i < kFillNames.size(); ++i)
      if (v.get<std::string>() == kFillNames[i]) {
        out = static_cast<FillMethod>(i);
        return;
      }
  ctx.Fail(R"(expected "none", "horizontal" or "radial")");
}

Json FieldTraits<FillMethod>::Show(FillMethod m) { return kFillNames[static_cast<size_t>(m)]; }

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillAmount", &Image::fillAmount, Limits::Between(0, 1))
      .Field("cornerRadius", &Image::cornerRadius, Limits::AtLeast(0))
      .Field("shadow", &Image::shadow)
      .Field("raycastTarget", &Image::raycastTarget);
}

}  // namespace fw
