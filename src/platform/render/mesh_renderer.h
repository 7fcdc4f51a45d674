// A lit, flat-shaded primitive drawn at its object's transform: box, sphere,
// capsule, cylinder or plane, sized to match a collider without scaling the
// object, in its own colour times its material's tint. The tint belongs to this
// instance: setting it never changes the template or other instances. Main thread.
#pragma once

#include <string_view>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/draw_list.h"

namespace fw {

// In JSON: "box", "sphere", "capsule", "cylinder", "plane".
enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane };

template <>
struct FieldTraits<PrimitiveMesh> {
  static void Read(const Json& v, PrimitiveMesh& out, const LoadContext& ctx);
  static Json Show(PrimitiveMesh m);
};

class MeshRenderer : public Drawn<DrawKind::Mesh> {
  FW_COMPONENT(MeshRenderer)
 public:
  // Scene fields: mesh, size, center, color.
  static void Describe(TypeBuilder<MeshRenderer>& t);

  // Sizes, in the object's local space (its scale applies on top):
  //   box:      size is the full extent on each axis;
  //   sphere:   size is the diameter on each axis;
  //   capsule:  along Y, total height size.y, diameter size.x;
  //   cylinder: along Y, height size.y, diameter size.x (x) and size.z (z);
  //   plane:    in the XZ plane facing +Y, size.x by size.z.
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Vec3 size{1, 1, 1};
  Vec3 center{0, 0, 0};          // local offset of the shape
  Color color = Color::white();  // the shape's own colour
  Color tint = Color::white();   // the material's "_Color", multiplied in; white is none

  // The material's tint by property name; the only property is "_Color" (others are a SceneError).
  void SetColor(std::string_view property, Color c);
  Color GetColor(std::string_view property) const;
  // What is drawn: the own colour times the tint.
  Color drawnColor() const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  }
};

}  // namespace fw
