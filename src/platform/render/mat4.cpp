// Matrix products and the matrices of transforms and cameras.
#include "platform/render/mat4.h"

#include "platform/camera.h"
#include "platform/transform.h"

namespace fw {

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.at(i, k) * b.at(k, j);
      r.at(i, j) = s;
    }
  return r;
}

Mat4 Affine(Vec3 x, Vec3 y, Vec3 z, Vec3 t) {
  Mat4 r;
  const Vec3 cols[4] = {x, y, z, t};
  for (int c = 0; c < 4; ++c) {
    r.at(0, c) = cols[c].x;
    r.at(1, c) = cols[c].y;
    r.at(2, c) = cols[c].z;
  }
  return r;
}

Mat4 WorldMatrix(const Transform& t) {
  Mat4 local =
      Translation(t.localPosition()) * Rotation(t.localRotation()) * Scaling(t.localScale());
  return t.parent() ? WorldMatrix(*t.parent()) * local : local;
}

// The view turns the camera's frame half a turn about Y, so that its forward
// (+Z) becomes GL's -Z and its right (-X) GL's +X.
Mat4 ViewProjection(const Camera& cam, Vec3 eye) {
  Mat4 flip = Scaling({-1, 1, -1});
  Mat4 view = flip * Rotation(cam.transform().rotation().inverse()) * Translation(-eye);
  float f = 1 / cam.TanHalfFov();
  float n = cam.nearClipPlane, fa = cam.farClipPlane;
  Mat4 p;
  p.at(0, 0) = f / cam.aspect();
  p.at(1, 1) = f;
  p.at(2, 2) = (fa + n) / (n - fa);
  p.at(2, 3) = 2 * fa * n / (n - fa);
  p.at(3, 2) = -1;
  p.at(3, 3) = 0;
  return p * view;
}

Mat4 PixelOrtho(float w, float h) {
  Mat4 r = Scaling({2 / w, 2 / h, 1});
  r.at(0, 3) = -1;
  r.at(1, 3) = -1;
  return r;
}

}  // namespace fw
