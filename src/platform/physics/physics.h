// Ray casts into the current engine's physics world, for game code. Main
// thread only.
#pragma once

#include <limits>
#include <vector>

#include "platform/math.h"

namespace fw {

class Collider;
class Rigidbody;
class Transform;

struct Ray {
  Vec3 origin;
  Vec3 direction;  // need not be unit length
};

// A copy: it never changes after the cast. Its pointers stay valid until their
// object is removed (at once by an immediate destroy, else at the end of the
// frame it was destroyed in); keep a Handle to use one later. A collider
// disabled since the cast is not hit again, but the earlier hit still reads.
struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;  // unit, on the surface hit
  float distance = 0;
  Rigidbody* rigidbody = nullptr;  // the collider's body, if it has one
  Transform* transform = nullptr;  // the body's transform, else the collider's
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest hit within maxDistance (triggers included).
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity);
  // Every hit within maxDistance, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity);
};

}  // namespace fw
