// Ray casts on the current engine's physics world.
#include "platform/physics/physics.h"

#include "platform/engine.h"
#include "platform/physics/physics_world.h"

namespace fw {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  return Engine::Current().physics().Raycast(ray, hit, maxDistance);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance) {
  return Engine::Current().physics().RaycastAll(ray, maxDistance);
}

}  // namespace fw
