// Internal to the physics layer: the Bullet world behind PhysicsWorld. It keeps
// a record per registered component (physics_records.h), builds collision
// objects from them, steps them, writes poses back, gathers contact and trigger
// notices from the manifolds, and answers ray casts. Split by job over
// physics_world.cpp (world, registration, step), physics_shapes.cpp (shapes and
// joints), physics_contacts.cpp and physics_rays.cpp. Main thread only.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_records.h"
#include "platform/physics/physics_settings.h"
#include "platform/transform.h"

namespace fw {

class Engine;
class GameObject;
class PhysicsSettings;
struct Ray;
struct RaycastHit;

class BulletWorld {
 public:
  explicit BulletWorld(Engine& engine);
  ~BulletWorld();

  void Rebuild();
  void Sync();
  void Step(float dt);
  void DispatchNotices();
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance);

  PhysicsId AddBody(Rigidbody& rb, Vec3 velocity, Vec3 angularVelocity);
  void RemoveBody(PhysicsId id, Vec3& velocity, Vec3& angularVelocity);
  PhysicsId AddCollider(Collider& c);
  void RemoveCollider(PhysicsId id);
  void ColliderChanged(PhysicsId id);
  PhysicsId AddJoint(HingeJoint& j);
  void RemoveJoint(PhysicsId id);
  void JointChanged(PhysicsId id);
  void Add(PhysicsSettings& s);
  void Remove(PhysicsSettings& s);

  // Records by handle, with pending Bullet objects built first; nullptr for a
  // stale handle.
  BodyRecord* BuiltBody(PhysicsId id);
  ColliderRecord* FindCollider(PhysicsId id) { return colliderRecords_.Find(id); }
  JointRecord* FindJoint(PhysicsId id) { return jointRecords_.Find(id); }
  JointRecord* BuiltJoint(PhysicsId id);

 private:
  // Tells the world when a transform carrying physics components moves.
  struct ObjectLink final : TransformListener {
    BulletWorld* world = nullptr;
    GameObject* object = nullptr;
    int users = 0;
    void OnTransformMoved() override { world->OnMoved(*object); }
  };
  // A pair of colliders with a contact point within kKeep after a step.
  struct Touch {
    uint64_t key;
    float distance;  // the pair's deepest point
    uint32_t seq;    // manifold order: ties keep the first point found
    PhysicsId c0;
    PhysicsId c1;
    PhysicsBody* b0;
    PhysicsBody* b1;
    Vec3 point;
    Vec3 normalTo0;  // from c1 towards c0
  };
  struct Notice {
    Handle<Collider> self;
    Handle<Collider> other;
    uint64_t selfOrder, otherOrder;
    uint32_t selfSerial, otherSerial;
    Vec3 point, normal, relativeVelocity;
  };
  struct RayRecord {
    const btCollisionObject* object;
    int child;
    btScalar fraction;
    btVector3 normal;
  };

  // physics_world.cpp
  void CreateWorld();
  void TearDown();
  void ApplySettings();
  void Acquire(GameObject& o);
  void Release(GameObject& o);
  void OnMoved(GameObject& o);
  void PreStep(float dt);
  void WriteBack();
  PhysicsId BodyOf(const Rigidbody* rb);  // its handle when it is registered
  PhysicsId AttachmentOf(const Collider& c);

  // physics_shapes.cpp
  void Place(PhysicsId id);
  void Unplace(PhysicsId id);
  std::unique_ptr<PhysicsBody> MakeColliderBody(PhysicsId id, ColliderRecord& c);
  void BuildShape(BodyRecord& rb);
  void CreateRigidBody(BodyRecord& rb);
  void IgnoreOwnTriggers(const Rigidbody& rb, btCollisionObject& body);
  void BuildJoint(JointRecord& j);
  void DestroyJoint(JointRecord& j);
  void RemoveObject(PhysicsBody& body);
  void ApplySpring(JointRecord& j, float dt);

  // physics_contacts.cpp
  void ReserveForTouches();
  void GatherTouches();
  void CollectNotices();
  void AddNotice(std::vector<Notice>& list, const Touch& t, bool toC0, uint8_t kind);

  // physics_rays.cpp
  bool FillHit(const Ray& ray, const btCollisionObject* obj, int child, btScalar fraction,
               const btVector3& normal, float length, RaycastHit& hit);

  Engine& engine_;
  WorldSettings settings_;
  std::vector<PhysicsSettings*> settingSources_;  // enabled, the last one wins

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  RecordTable<BodyRecord> bodyRecords_;
  RecordTable<ColliderRecord> colliderRecords_;
  RecordTable<JointRecord> jointRecords_;
  // Registered components, in registration order (the order Bullet sees them).
  std::vector<PhysicsId> bodies_;
  std::vector<PhysicsId> colliders_;
  std::vector<PhysicsId> joints_;
  std::vector<PhysicsId> writeOrder_;      // built bodies, parents before children
  std::vector<PhysicsId> movingTriggers_;  // triggers that follow a body
  std::vector<std::unique_ptr<ObjectLink>> links_;
  uint32_t nextSerial_ = 1;
  bool dirty_ = true;              // something registered or changed since the last Sync
  bool attachmentsStale_ = false;  // a body arrived: colliders below it may join it
  bool orderStale_ = false;        // a body was reparented: sort the write order again

  std::vector<Touch> touches_;
  std::vector<uint64_t> contacts_, previousContacts_;
  std::vector<uint64_t> overlaps_, previousOverlaps_;
  std::vector<Notice> begins_, enters_, stays_;
  std::vector<RayRecord> rayRecords_;
};

// Shared by the world's files.
btTransform WorldPose(const Transform& t);
btTransform ColliderWorldPose(const Collider& c);
Vec3 AbsScale(const Transform& t);
// Pose of `t`'s local point `p` and its rotation, relative to `ancestor`'s
// unscaled frame.
btTransform PoseUnder(const Transform& t, Vec3 p, const Transform& ancestor);

}  // namespace fw
