// Field declarations of the 3D text label.
#include "platform/render/text_mesh.h"

namespace fw {

void TextMesh::Describe(TypeBuilder<TextMesh>& t) {
  t.Field("text", &TextMesh::text)
      .Field("size", &TextMesh::size)
      .Field("color", &TextMesh::color)
      .Field("font", &TextMesh::font)
      .Field("bold", &TextMesh::bold)
      .Field("alignment", &TextMesh::alignment);
}

}  // namespace fw
