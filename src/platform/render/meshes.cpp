// Primitive geometry: boxes, spheres, cylinders, planes and capsules.
#include "platform/render/meshes.h"

#include <algorithm>
#include <cmath>

#include "platform/math.h"

namespace fw::meshes {

namespace {

constexpr int kSegments = 24;  // around the Y axis
constexpr int kRings = 12;     // pole to pole
constexpr float kPi = 3.14159265f;

void Tri(std::vector<float>& v, Vec3 a, Vec3 b, Vec3 c) {
  for (Vec3 p : {a, b, c}) v.insert(v.end(), {p.x, p.y, p.z});
}
void Quad(std::vector<float>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  Tri(v, a, b, c);
  Tri(v, a, c, d);
}

Vec3 Around(float angle, float radius, float y) {
  return {radius * std::cos(angle), y, -radius * std::sin(angle)};
}

// A surface of revolution about Y through the profile points (radius, y), from
// the bottom up; zero radii close the ends.
std::vector<float> Lathe(const std::vector<std::pair<float, float>>& profile) {
  std::vector<float> v;
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    auto [r0, y0] = profile[i];
    auto [r1, y1] = profile[i + 1];
    for (int s = 0; s < kSegments; ++s) {
      float a0 = 2 * kPi * s / kSegments, a1 = 2 * kPi * (s + 1) / kSegments;
      Vec3 p00 = Around(a0, r0, y0), p10 = Around(a1, r0, y0);
      Vec3 p01 = Around(a0, r1, y1), p11 = Around(a1, r1, y1);
      if (r0 > 0) Tri(v, p00, p10, p11);
      if (r1 > 0) Tri(v, p00, p11, p01);
    }
  }
  return v;
}

// The profile of a half sphere: from the equator (up) or to it (down).
void Cap(std::vector<std::pair<float, float>>& profile, float radius, float centerY, bool top) {
  for (int i = 0; i <= kRings / 2; ++i) {
    float t = top ? static_cast<float>(i) / (kRings / 2)
                  : static_cast<float>(kRings / 2 - i) / (kRings / 2);
    float angle = t * kPi / 2;
    float sign = top ? 1.0f : -1.0f;
    profile.emplace_back(radius * std::cos(angle), centerY + sign * radius * std::sin(angle));
  }
}

// Turns every triangle of a convex shape around its origin to face outward
// (counter-clockwise seen from outside), so its outline can cull front faces.
std::vector<float> Outward(std::vector<float> v) {
  for (size_t i = 0; i + 8 < v.size(); i += 9) {
    Vec3 a{v[i], v[i + 1], v[i + 2]}, b{v[i + 3], v[i + 4], v[i + 5]},
        c{v[i + 6], v[i + 7], v[i + 8]};
    if (Dot(Cross(b - a, c - a), a + b + c) < 0)
      for (int k = 0; k < 3; ++k) std::swap(v[i + 3 + k], v[i + 6 + k]);
  }
  return v;
}

}  // namespace

std::vector<float> Box() {
  std::vector<float> v;
  const float h = 0.5f;
  Vec3 c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
               {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  Quad(v, c[0], c[3], c[2], c[1]);  // -Z
  Quad(v, c[4], c[5], c[6], c[7]);  // +Z
  Quad(v, c[0], c[4], c[7], c[3]);  // -X
  Quad(v, c[1], c[2], c[6], c[5]);  // +X
  Quad(v, c[3], c[7], c[6], c[2]);  // +Y
  Quad(v, c[0], c[1], c[5], c[4]);  // -Y
  return Outward(v);
}

std::vector<float> Sphere() {
  std::vector<std::pair<float, float>> profile;
  for (int i = 0; i <= kRings; ++i) {
    float angle = -kPi / 2 + kPi * i / kRings;
    profile.emplace_back(0.5f * std::cos(angle), 0.5f * std::sin(angle));
  }
  profile.front().first = profile.back().first = 0;
  return Outward(Lathe(profile));
}

std::vector<float> Cylinder() {
  return Outward(Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}));
}

std::vector<float> Plane() {
  std::vector<float> v;
  Quad(v, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
  return v;
}

std::vector<float> Capsule(float radius, float height) {
  float body = std::max(height / 2 - radius, 0.0f);
  std::vector<std::pair<float, float>> profile;
  Cap(profile, radius, -body, false);
  Cap(profile, radius, body, true);
  profile.front().first = profile.back().first = 0;
  return Outward(Lathe(profile));
}

}  // namespace fw::meshes
