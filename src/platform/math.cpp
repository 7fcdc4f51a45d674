// Quaternion arithmetic and Euler conversions (Z, then X, then Y, in degrees).
#include "platform/math.h"

#include <algorithm>

namespace fw {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.normalized();
  float half = degrees * mathf::kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 d) {
  // q = qy * qx * qz: Z is applied first, then X, then Y.
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrMagnitude() == 0) return identity();
  Vec3 xAxis = Cross(up, f).normalized();  // the local +X axis (the figure's left)
  if (xAxis.sqrMagnitude() == 0) xAxis = Cross(Vec3{0, 0, 1}, f).normalized();
  if (xAxis.sqrMagnitude() == 0) xAxis = Vec3{1, 0, 0};
  Vec3 yAxis = Cross(f, xAxis);
  // Rotation matrix with columns xAxis, yAxis, f, converted to a quaternion.
  float m00 = xAxis.x, m01 = yAxis.x, m02 = f.x;
  float m10 = xAxis.y, m11 = yAxis.y, m12 = f.y;
  float m20 = xAxis.z, m21 = yAxis.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r = 0;
  return r;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
  // Inverse of q = qy * qx * qz (matrix R = Ry Rx Rz).
  float sinX = 2 * (w * x - y * z);
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float ex = std::asin(sinX);
  float ey, ez;
  if (std::fabs(sinX) < 0.99999f) {
    ey = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
    ez = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));
  } else {
    // Gimbal lock: put the whole turn about the vertical into Y.
    ey = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
    ez = 0;
  }
  return {Wrap360(ex * mathf::kRad2Deg), Wrap360(ey * mathf::kRad2Deg),
          Wrap360(ez * mathf::kRad2Deg)};
}

float mathf::Angle(Vec3 a, Vec3 b) {
  float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (denom < 1e-15f) return 0;
  return std::acos(std::clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

}  // namespace fw
