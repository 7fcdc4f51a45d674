// The Bullet world's life, its settings, the components' registration and the
// step: drag and speed caps, springs, Bullet's step, poses written back.
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/rigidbody.h"

namespace fw {

namespace {

// While the program starts, so that every Bullet block comes from one allocator.
[[maybe_unused]] const bool gBulletMemory = InstallBulletMemory();

// Counts the ancestors: 0 for a root, 2 for a grandchild. Sync sorts bodies by this number so that
// poses are written from the top down.
int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

// Bullet's solver with its per-step contact arrays reserved, so that a step
// with more contacts than any before it does not grow them in play.
class ReservedSolver final : public btSequentialImpulseConstraintSolver {
 public:
  // The friction pools get twice the room, enough for two friction directions at each contact.
  ReservedSolver() {
    constexpr int kContacts = 1024;
    m_tmpSolverContactConstraintPool.reserve(kContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
    m_orderTmpConstraintPool.reserve(kContacts);
    m_orderFrictionConstraintPool.reserve(2 * kContacts);
  }
};

}  // namespace

// Scale is left out because a Bullet transform holds only rotation and translation. The
// transform's position serves as the body's centre of mass, since shapes are built around that
// point.
btTransform WorldPose(const Transform& t) { return ToBt(t.position(), t.rotation()); }

// The centre goes through the full transform, scale included, while the pose itself keeps only the
// rotation. The size is already in the shape, which is made at AbsScale.
btTransform ColliderWorldPose(const Collider& c) {
  return ToBt(c.transform().TransformPoint(c.center()), c.transform().rotation());
}

// Mirrored objects have negative scale, but shapes need positive sizes: (-2, 1, 1) becomes (2, 1,
// 1). OnMoved compares this value with builtScale, so flipping a sign alone causes no rebuild.
Vec3 AbsScale(const Transform& t) {
  Vec3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// ---------------------------------------------------------------- the world

BulletWorld::BulletWorld(Engine& engine) : engine_(engine) { CreateWorld(); }

// The objects can outlive this world and hold bare pointers to its links, so each listener is
// cleared before links_ is destroyed.
BulletWorld::~BulletWorld() {
  TearDown();
  for (auto& l : links_) l->object->SetTransformListener(nullptr);
}

// The world keeps bare pointers to the other four objects, so they are made first and must outlive
// it. ApplySettings comes last because it writes into world_.
void BulletWorld::CreateWorld() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<ReservedSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  ApplySettings();
}

// Takes every Bullet object out but keeps the records, so a later Sync can build them all again.
// Joints go first because their constraints refer to the bodies. Each body's velocities are saved
// in its record, from which CreateRigidBody restores them.
void BulletWorld::TearDown() {
  for (PhysicsId id : joints_) DestroyJoint(jointRecords_[id]);
  for (PhysicsId id : colliders_) Unplace(id);
  for (PhysicsId id : bodies_) {
    BodyRecord& rb = bodyRecords_[id];
    if (!rb.body) continue;
    btRigidBody* b = rb.body->rigid();
    rb.velocity = FromBt(b->getLinearVelocity());
    rb.angularVelocity = FromBt(b->getAngularVelocity());
    RemoveObject(*rb.body);
    rb.body.reset();
    rb.shapeDirty = true;
  }
  writeOrder_.clear();
  movingTriggers_.clear();
}

// Starts over with a fresh Bullet world while the components stay registered. The members are
// released in the reverse of the order in CreateWorld, users before what they use. Contact and
// overlap history is dropped too, and dirty_ makes the next Sync fill the new world.
void BulletWorld::Rebuild() {
  TearDown();
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
  CreateWorld();
  previousContacts_.clear();
  previousOverlaps_.clear();
  begins_.clear();
  enters_.clear();
  stays_.clear();
  dirty_ = true;
}

// The last source in the list wins, and an empty list gives the defaults. Friction has to be
// pushed to the objects that already exist; those built later read it from settings_.
void BulletWorld::ApplySettings() {
  settings_ = settingSources_.empty() ? WorldSettings{} : settingSources_.back()->settings();
  world_->setGravity(ToBt(settings_.gravity));
  world_->getSolverInfo().m_numIterations = settings_.solverIterations;
  btCollisionObjectArray& objects = world_->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) objects[i]->setFriction(settings_.friction);
}

void BulletWorld::Add(PhysicsSettings& s) {
  settingSources_.push_back(&s);
  ApplySettings();
}

// Removing the winning source brings back the one added before it: with A then B, removing B
// restores A's values.
void BulletWorld::Remove(PhysicsSettings& s) {
  std::erase(settingSources_, &s);
  ApplySettings();
}

// ---------------------------------------------------------------- registration

void BulletWorld::Acquire(GameObject& o) {
  // One link serves all physics components on an object and counts them, so a body and two
  // colliders share a link with users at 3.
  auto* link = dynamic_cast<ObjectLink*>(o.transformListener());
  if (!link) {
    links_.push_back(std::make_unique<ObjectLink>());
    link = links_.back().get();
    link->world = this;
    link->object = &o;
    o.SetTransformListener(link);
  }
  ++link->users;
}

void BulletWorld::Release(GameObject& o) {
  auto* link = dynamic_cast<ObjectLink*>(o.transformListener());
  // The link goes only with its last user. The listener is cleared before the erase below destroys
  // the link it points to.
  if (!link || --link->users > 0) return;
  o.SetTransformListener(nullptr);
  std::erase_if(links_, [&](const std::unique_ptr<ObjectLink>& l) { return l.get() == link; });
}

// Only registers the body; Sync builds it later. Colliders already placed on this object or below
// it may now belong to this body, so attachmentsStale_ asks Sync to check them again.
PhysicsId BulletWorld::AddBody(Rigidbody& rb, Vec3 velocity, Vec3 angularVelocity) {
  BodyRecord r;
  r.owner = &rb;
  r.velocity = velocity;
  r.angularVelocity = angularVelocity;
  r.depth = Depth(rb.transform());
  PhysicsId id = bodyRecords_.Add(std::move(r));
  bodies_.push_back(id);
  Acquire(rb.gameObject());
  attachmentsStale_ = true;
  dirty_ = true;
  return id;
}

// Hands the last velocities back to the caller, read from Bullet if the body is built and from the
// record otherwise. A stale handle leaves both outputs untouched.
void BulletWorld::RemoveBody(PhysicsId id, Vec3& velocity, Vec3& angularVelocity) {
  BodyRecord* rb = bodyRecords_.Find(id);
  if (!rb) return;
  if (rb->body) {
    btRigidBody* b = rb->body->rigid();
    // Constraints hold references to the body, so they must go before it does. DestroyJoint keeps
    // the joint's record, which waits for its bodies to return.
    for (PhysicsId j : joints_) {
      JointRecord& jr = jointRecords_[j];
      if (jr.joint.bodyA == b || jr.joint.bodyB == b) DestroyJoint(jr);
    }
    rb->velocity = FromBt(b->getLinearVelocity());
    rb->angularVelocity = FromBt(b->getAngularVelocity());
  }
  // The colliders stay registered but unplaced. The next Sync attaches them to a body farther up,
  // or makes them stand alone.
  for (PhysicsId c : colliders_)
    if (colliderRecords_[c].attached == rb->owner) Unplace(c);
  if (rb->body) RemoveObject(*rb->body);
  velocity = rb->velocity;
  angularVelocity = rb->angularVelocity;
  Release(rb->owner->gameObject());
  std::erase(bodies_, id);
  std::erase(writeOrder_, id);
  bodyRecords_.Remove(id);
  dirty_ = true;
}

PhysicsId BulletWorld::AddCollider(Collider& c) {
  ColliderRecord r;
  r.owner = &c;
  // Slots in the table are reused but serials keep counting up, so order by serial follows
  // registration.
  r.serial = nextSerial_++;
  PhysicsId id = colliderRecords_.Add(std::move(r));
  colliders_.push_back(id);
  Acquire(c.gameObject());
  dirty_ = true;
  return id;
}

void BulletWorld::RemoveCollider(PhysicsId id) {
  ColliderRecord* c = colliderRecords_.Find(id);
  if (!c) return;
  Unplace(id);
  // The owner must be read before the record is removed, because Remove resets the slot that c
  // points into.
  Release(c->owner->gameObject());
  std::erase(colliders_, id);
  colliderRecords_.Remove(id);
  dirty_ = true;
}

// Nothing is edited in place: the collider is taken out, and the next Sync places it again from
// its current values.
void BulletWorld::ColliderChanged(PhysicsId id) {
  if (!colliderRecords_.Find(id)) return;
  Unplace(id);
  dirty_ = true;
}

PhysicsId BulletWorld::AddJoint(HingeJoint& j) {
  JointRecord r;
  r.owner = &j;
  PhysicsId id = jointRecords_.Add(std::move(r));
  joints_.push_back(id);
  dirty_ = true;
  return id;
}

void BulletWorld::RemoveJoint(PhysicsId id) {
  JointRecord* j = jointRecords_.Find(id);
  if (!j) return;
  DestroyJoint(*j);
  std::erase(joints_, id);
  jointRecords_.Remove(id);
}

void BulletWorld::JointChanged(PhysicsId id) {
  JointRecord* j = jointRecords_.Find(id);
  if (!j) return;
  DestroyJoint(*j);
  // DestroyJoint alone keeps the stored frames, so a joint rebuilt with its bodies keeps its
  // original rest pose. Clearing framed makes BuildJoint take new frames from the current poses.
  j->joint.framed = false;
  dirty_ = true;
}

// Builds pending work only if this body has none yet. The record is looked up again after Sync,
// and a stale handle gives nullptr.
BodyRecord* BulletWorld::BuiltBody(PhysicsId id) {
  BodyRecord* r = bodyRecords_.Find(id);
  if (r && !r->body) {
    Sync();
    r = bodyRecords_.Find(id);
  }
  return r;
}

// Callers must still check the constraint: a joint whose bodies are not registered and built stays
// without one even after Sync.
JointRecord* BulletWorld::BuiltJoint(PhysicsId id) {
  JointRecord* r = jointRecords_.Find(id);
  if (r && !r->joint.constraint) {
    Sync();
    r = jointRecords_.Find(id);
  }
  return r;
}

// A Rigidbody that exists but is not registered counts as no body, so callers get an invalid
// handle just as they do for nullptr.
PhysicsId BulletWorld::BodyOf(const Rigidbody* rb) {
  return rb && bodyRecords_.Find(rb->physicsId()) ? rb->physicsId() : PhysicsId{};
}

// The search starts at the collider's own object and climbs, so the nearest registered body wins.
// An unregistered one on the way is passed over.
PhysicsId BulletWorld::AttachmentOf(const Collider& c) {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (PhysicsId id = BodyOf(t->gameObject().GetComponent<Rigidbody>()); id.valid()) return id;
  return {};
}

// Brings Bullet in line with the records, and returns at once if nothing changed. The order
// matters: placing colliders marks body shapes dirty, bodies are then built from those colliders,
// and joints come last because they need finished bodies.
void BulletWorld::Sync() {
  if (!dirty_) return;
  dirty_ = false;
  if (attachmentsStale_) {
    attachmentsStale_ = false;
    for (PhysicsId id : colliders_) {
      ColliderRecord& c = colliderRecords_[id];
      if (!c.placed) continue;
      PhysicsId now = AttachmentOf(*c.owner);
      // Only colliders whose body really changed are taken out; the loop below places them again.
      if ((now.valid() ? bodyRecords_[now].owner : nullptr) != c.attached) Unplace(id);
    }
  }
  for (PhysicsId id : colliders_)
    if (!colliderRecords_[id].placed) Place(id);
  bool bodiesChanged = false;
  for (PhysicsId id : bodies_) {
    BodyRecord& rb = bodyRecords_[id];
    if (!rb.shapeDirty) continue;
    BuildShape(rb);
    bodiesChanged = true;
  }
  for (PhysicsId id : joints_)
    if (!jointRecords_[id].joint.constraint) BuildJoint(jointRecords_[id]);
  if (bodiesChanged || orderStale_) {
    orderStale_ = false;
    writeOrder_.clear();
    for (PhysicsId id : bodies_)
      if (bodyRecords_[id].body) writeOrder_.push_back(id);
    // The sort is stable, so bodies of equal depth keep their registration order and the write
    // order is the same from run to run.
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(), [&](PhysicsId a, PhysicsId b) {
      return bodyRecords_[a].depth < bodyRecords_[b].depth;
    });
  }
  // Only triggers can have both an own object and an attached body, since Place puts an attached
  // solid collider into the body's shape instead.
  movingTriggers_.clear();
  for (PhysicsId id : colliders_)
    if (colliderRecords_[id].ownBody && colliderRecords_[id].attached)
      movingTriggers_.push_back(id);
  ReserveForTouches();
}

// ---------------------------------------------------------------- stepping

void BulletWorld::Step(float dt) {
  // Runs one fixed step. For dt 0.02 and 4 substeps, h starts at 0.005; rounding can make dt / h
  // fall just short of 4, which would lose a substep, so h is nudged down until the count is
  // right.
  Sync();
  int n = settings_.substeps;
  float h = dt / static_cast<float>(n);
  // Exactly n substeps: Bullet counts them as int(dt / h).
  while (static_cast<int>(dt / h) < n) h = std::nextafter(h, 0.0f);
  // Drag, caps and springs are set once for the whole step, not for each substep, so they take dt
  // and not h.
  PreStep(dt);
  world_->stepSimulation(dt, n, h);
  WriteBack();
  GatherTouches();
  CollectNotices();
}

void BulletWorld::PreStep(float dt) {
  for (PhysicsId id : writeOrder_) {
    BodyRecord& r = bodyRecords_[id];
    const Rigidbody& rb = *r.owner;
    btRigidBody* b = r.body->rigid();
    // Dividing by 1 + drag * dt slows the body without ever reversing it, however large a positive
    // drag is: drag 2 at dt 0.02 keeps 1 / 1.04, about 96 percent. The linear factor then zeroes
    // the frozen axes.
    btVector3 v = b->getLinearVelocity() * (1 / (1 + rb.drag() * dt)) * b->getLinearFactor();
    btVector3 w = b->getAngularVelocity() * (1 / (1 + rb.angularDrag() * dt));
    btScalar speed = w.length();
    // Scales the whole vector so that the axis of spin is kept: a speed of 14 with a maximum of 7
    // halves it.
    if (speed > rb.maxAngularVelocity()) w *= rb.maxAngularVelocity() / speed;
    b->setLinearVelocity(v);
    b->setAngularVelocity(w);
    // Taken after drag but before Bullet adds gravity and contact impulses.
    r.body->velocityBeforeStep = FromBt(v);
  }
  for (PhysicsId id : joints_) {
    JointRecord& j = jointRecords_[id];
    if (j.joint.constraint) ApplySpring(j, dt);
  }
}

void BulletWorld::WriteBack() {
  // Bodies come parents first (by depth), so a parent's frame read for one
  // child holds for the siblings after it: nothing written in between lies
  // above it.
  const Transform* parent = nullptr;
  Transform::InverseFrame frame;
  for (PhysicsId id : writeOrder_) {
    BodyRecord& r = bodyRecords_[id];
    Transform& transform = r.owner->transform();
    // Siblings share one inverse frame, computed when the parent changes. A body without a parent
    // passes nullptr instead.
    if (transform.parent() != parent) {
      parent = transform.parent();
      if (parent) frame = parent->inverseFrame();
    }
    const btTransform& t = r.body->rigid()->getWorldTransform();
    transform.SetWorldPoseFromPhysics(FromBt(t.getOrigin()), FromBt(t.getRotation()),
                                      parent ? &frame : nullptr);
  }
  // These triggers hang below bodies, so their poses are right only after the loop above. Bullet
  // does not move them itself, and their bounds must be refreshed for the broadphase to find new
  // pairs.
  for (PhysicsId id : movingTriggers_) {
    ColliderRecord& c = colliderRecords_[id];
    c.ownBody->object->setWorldTransform(ColliderWorldPose(*c.owner));
    world_->updateSingleAabb(c.ownBody->object.get());
  }
}

// Carries a transform change over to Bullet at once where moving an object is enough, and leaves
// to Sync whatever needs building again.
void BulletWorld::OnMoved(GameObject& o) {
  // A teleport: bodies take the transform's pose and keep their velocities.
  if (PhysicsId id = BodyOf(o.GetComponent<Rigidbody>()); id.valid()) {
    BodyRecord& rb = bodyRecords_[id];
    if (int depth = Depth(rb.owner->transform()); depth != rb.depth) {  // reparented
      rb.depth = depth;
      // Both flags are needed: dirty_ gets Sync past its early return, and orderStale_ makes it
      // sort again though no body was rebuilt.
      orderStale_ = dirty_ = true;
    }
    if (rb.body) {
      btRigidBody* b = rb.body->rigid();
      b->setWorldTransform(WorldPose(rb.owner->transform()));
      // The interpolation pose is moved along, so that Bullet keeps no trace of the place the body
      // left.
      b->setInterpolationWorldTransform(b->getWorldTransform());
      world_->updateSingleAabb(b);
    }
  }
  for (auto& comp : o.components()) {
    auto* owner = dynamic_cast<Collider*>(comp.get());
    ColliderRecord* c = owner ? colliderRecords_.Find(owner->physicsId()) : nullptr;
    if (!c || !c->placed) continue;
    PhysicsId now = AttachmentOf(*owner);
    Rigidbody* attached = now.valid() ? bodyRecords_[now].owner : nullptr;
    // Scale is built into the shape, so a new scale needs a new shape, while a plain move can be
    // applied below.
    if (attached != c->attached || AbsScale(owner->transform()) != c->builtScale) {
      Unplace(
          owner->physicsId());  // reparented or rescaled: built again before the next step or query
    } else if (c->ownBody) {
      c->ownBody->object->setWorldTransform(ColliderWorldPose(*owner));
      world_->updateSingleAabb(c->ownBody->object.get());
    } else if (BodyRecord& rb = bodyRecords_[now]; c->childIndex >= 0 && rb.body) {
      // A childIndex of 0 or more means the body's shape is a compound, which makes the cast
      // valid. A collider used directly as the body's shape has -1 and needs no update, since it
      // sits on the body's own transform and moves with it.
      static_cast<btCompoundShape*>(rb.body->shape.get())
          ->updateChildTransform(
              c->childIndex, PoseUnder(owner->transform(), owner->center(), attached->transform()));
      world_->updateSingleAabb(rb.body->object.get());
    }
  }
}

// ---------------------------------------------------------------- the face

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<BulletWorld>(engine)) {}
// Defined here, where BulletWorld is a complete type, because destroying impl_ needs its full
// definition.
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::Rebuild() { impl_->Rebuild(); }
void PhysicsWorld::Sync() { impl_->Sync(); }
void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::DispatchNotices() { impl_->DispatchNotices(); }
bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  return impl_->Raycast(ray, hit, maxDistance);
}
std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance) {
  return impl_->RaycastAll(ray, maxDistance);
}
void PhysicsWorld::Add(PhysicsSettings& s) { impl_->Add(s); }
void PhysicsWorld::Remove(PhysicsSettings& s) { impl_->Remove(s); }

}  // namespace fw
