// Rays: the nearest hit, or every hit nearest first, mapped back to colliders.
#include <algorithm>

#include "platform/physics/bullet_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace fw {

namespace {

// Bullet finds nothing on longer rays in single precision.
constexpr float kMaxRayLength = 1e18f;

// Keeps only the nearest hit. Each accepted hit lowers m_closestHitFraction, and returning it lets
// Bullet skip whatever lies farther along the ray.
struct ClosestRay : btCollisionWorld::RayResultCallback {
  int child = -1;
  btVector3 normal;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    // For a compound shape Bullet passes the child's index in m_triangleIndex. A shape that is not
    // compound brings no shape info, hence -1.
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    normal = normalInWorld ? r.m_hitNormalLocal
                           : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

template <class Record>
struct AllRays : btCollisionWorld::RayResultCallback {
  std::vector<Record>* out = nullptr;
  // Nothing here lowers m_closestHitFraction, so the returned value stays at 1 and Bullet cuts
  // nothing off behind the first hit.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    out->push_back({r.m_collisionObject, child, r.m_hitFraction, n});
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;  // keep going: every hit
  }
};

// Turns a ray into Bullet's end points. The test is written as !(maxDistance > 0) so that NaN
// fails along with zero and negatives; infinity passes and is cut to 1e18. The caller needs length
// to turn hit fractions back into distances.
bool Segment(const Ray& ray, float maxDistance, btVector3& from, btVector3& to, float& length) {
  Vec3 dir = ray.direction.normalized();
  if (dir == Vec3::zero() || !(maxDistance > 0)) return false;
  length = std::min(maxDistance, kMaxRayLength);
  from = ToBt(ray.origin);
  to = ToBt(ray.origin + dir * length);
  return true;
}

}  // namespace

bool BulletWorld::FillHit(const Ray& ray, const btCollisionObject* obj, int child,
                          btScalar fraction, const btVector3& normal, float length,
                          RaycastHit& hit) {
  // The user pointer was set to the PhysicsBody when the object was built, and its collider list
  // turns the child index into a handle.
  PhysicsId id = static_cast<PhysicsBody*>(obj->getUserPointer())->ColliderAt(child);
  if (!id.valid()) return false;
  const ColliderRecord& c = colliderRecords_[id];
  hit.collider = c.owner;
  // Fractions run along the cut segment, not maxDistance: 0.25 of a length of 20 is a distance of
  // 5.
  hit.distance = fraction * length;
  hit.point = ray.origin + ray.direction.normalized() * hit.distance;
  hit.normal = FromBt(normal).normalized();
  hit.rigidbody = c.attached;
  // A collider attached to a body reports the body's transform, not its own.
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &c.owner->transform();
  return true;
}

bool BulletWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  // Pending changes must be built first, or the ray would test shapes that no longer match the
  // components.
  Sync();
  btVector3 from, to;
  float length;
  if (!Segment(ray, maxDistance, from, to, length)) return false;
  ClosestRay cb;
  world_->rayTest(from, to, cb);
  return cb.hasHit() && FillHit(ray, cb.m_collisionObject, cb.child, cb.m_closestHitFraction,
                                cb.normal, length, hit);
}

std::vector<RaycastHit> BulletWorld::RaycastAll(const Ray& ray, float maxDistance) {
  Sync();
  std::vector<RaycastHit> hits;
  btVector3 from, to;
  float length;
  if (!Segment(ray, maxDistance, from, to, length)) return hits;
  // The member buffer is cleared and not freed, so later queries reuse its capacity.
  rayRecords_.clear();
  AllRays<RayRecord> cb;
  cb.out = &rayRecords_;
  world_->rayTest(from, to, cb);
  // Bullet reports hits in the order its broadphase visits objects, so nearest first has to be
  // made here.
  std::sort(rayRecords_.begin(), rayRecords_.end(),
            [](const RayRecord& a, const RayRecord& b) { return a.fraction < b.fraction; });
  for (const RayRecord& r : rayRecords_) {
    RaycastHit hit;
    if (FillHit(ray, r.object, r.child, r.fraction, r.normal, length, hit)) hits.push_back(hit);
  }
  return hits;
}

}  // namespace fw
