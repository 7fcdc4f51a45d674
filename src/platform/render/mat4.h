// Matrix maths of the renderer: column-major 4x4 matrices as GL reads them,
// the transforms that build them, an object's world matrix and a camera's view
// and projection.
#pragma once

#include "platform/math.h"

namespace fw {

class Camera;
class Transform;

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
};

Mat4 operator*(const Mat4& a, const Mat4& b);

// The matrix whose first three columns are `x`, `y`, `z` and whose fourth moves by `t`.
Mat4 Affine(Vec3 x, Vec3 y, Vec3 z, Vec3 t);
inline Mat4 Translation(Vec3 v) { return Affine({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, v); }
inline Mat4 Scaling(Vec3 s) { return Affine({s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}, {}); }
inline Mat4 Rotation(Quat q) {
  return Affine(q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}, {});
}

// Local to world: the parents' matrices times the object's translation, rotation and scale.
Mat4 WorldMatrix(const Transform& t);

// World to GL's clip space for `cam` seen from `eye` (its position, or moved by a shake):
// the camera looks along its +Z with its right at local -X, as its screen conversions say.
Mat4 ViewProjection(const Camera& cam, Vec3 eye);

// Pixels (origin bottom-left, y up) of a `w` x `h` screen to clip space.
Mat4 PixelOrtho(float w, float h);

}  // namespace fw
