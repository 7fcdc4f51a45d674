// The Bullet world behind PhysicsWorld: builds collision objects from the
// registered components, steps them, writes poses back, gathers contact and
// trigger notices from the manifolds, and answers ray casts.
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/game_object.h"
#include "platform/physics/bullet_body.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/rigidbody.h"

namespace fw {

namespace {

// Collision groups. Dynamic bodies meet everything; static colliders meet
// dynamic bodies and moving triggers; a static trigger meets dynamic bodies
// only; triggers never meet triggers. Rays (group 1, every mask) see all.
constexpr int kDynamicGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kStaticTriggerGroup = 4;
constexpr int kMovingTriggerGroup = 8;
constexpr int kStaticMask = kDynamicGroup | kMovingTriggerGroup;
constexpr int kStaticTriggerMask = kDynamicGroup;
constexpr int kMovingTriggerMask = kDynamicGroup | kStaticGroup;

constexpr float kMaxRayLength = 1e18f;
// A pair begins touching when a contact point is within kTouch (resting
// contacts hover at +-1e-9 m, so "<= 0" would flicker) and stays touching
// until its points are more than kKeep apart.
constexpr float kTouch = 1e-3f;
constexpr float kKeep = 1e-2f;
constexpr float kTwoPi = 6.28318530718f;
// The spring cap k <= 0.25 * m_eff / dt², dt the step the world is stepped
// by. Measured on the figure with the level lab at 4 substeps: a cap on the
// substep instead (16 times stiffer) holds a landing pose a little more often but
// tears the joints apart in flight (gaps of 12 cm at a quarter of it, 60 cm at
// all of it) and costs clean landings.
constexpr float kSpringCapShare = 0.25f;

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

// Pose of `t`'s local point `p` and its rotation, relative to `ancestor`'s
// unscaled frame. Built from local values only, so moving the ancestor (or
// anything above it) gives the same bits.
btTransform PoseUnder(const Transform& t, Vec3 p, const Transform& ancestor) {
  Quat r;
  for (const Transform* x = &t; x != &ancestor; x = x->parent()) {
    p = x->localPosition() + x->localRotation() * Scale(x->localScale(), p);
    r = x->localRotation() * r;
  }
  return ToBt(Scale(ancestor.lossyScale(), p), r);
}

btTransform WorldPose(const Transform& t) { return ToBt(t.position(), t.rotation()); }

btTransform ColliderWorldPose(const Collider& c) {
  return ToBt(c.transform().TransformPoint(c.center()), c.transform().rotation());
}

int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

Vec3 AbsScale(const Transform& t) {
  Vec3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Hinge frame at `pivot` whose Z axis is `axis` (unit).
btTransform HingeFrame(const btVector3& pivot, const btVector3& axis) {
  btVector3 x, y;
  btPlaneSpace1(axis, x, y);  // y = axis × x: (x, y, axis) is right-handed
  btMatrix3x3 basis(x.x(), y.x(), axis.x(), x.y(), y.y(), axis.y(), x.z(), y.z(), axis.z());
  return btTransform(basis, pivot);
}

// One body's resistance to turning about `axis` through `pivot`: mass times the
// pivot-to-centre distance squared, plus its own inertia about the axis.
btScalar TurningInertia(const btRigidBody& body, const btVector3& pivot, const btVector3& axis) {
  if (body.getInvMass() == 0) return SIMD_INFINITY;
  btScalar r2 = (body.getCenterOfMassPosition() - pivot).length2();
  btScalar inv = (body.getInvInertiaTensorWorld() * axis).length();
  return r2 / body.getInvMass() + (inv > 0 ? 1 / inv : SIMD_INFINITY);
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
  int child = -1;
  btVector3 normal;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    normal = normalInWorld ? r.m_hitNormalLocal
                           : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

}  // namespace

// ---------------------------------------------------------------- the world

class BulletWorld {
 public:
  explicit BulletWorld(Engine& engine) : engine_(engine) { CreateWorld(); }
  ~BulletWorld();

  void Rebuild();
  void Sync();
  void Step(float dt);
  void DispatchNotices();
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance);

  void Add(Rigidbody& rb);
  void Remove(Rigidbody& rb);
  void Add(Collider& c);
  void Remove(Collider& c);
  void ColliderChanged(Collider& c);
  void Add(HingeJoint& j);
  void Remove(HingeJoint& j);
  void JointChanged(HingeJoint& j);
  void Add(PhysicsSettings& s);
  void Remove(PhysicsSettings& s);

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
    Collider* c0;
    Collider* c1;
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
  struct AllRays : btCollisionWorld::RayResultCallback {
    std::vector<RayRecord>* out = nullptr;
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

  void CreateWorld();
  void TearDown();
  void ApplySettings();
  void Acquire(GameObject& o);
  void Release(GameObject& o);
  void OnMoved(GameObject& o);

  Rigidbody* AttachmentOf(const Collider& c) const;
  void Place(Collider& c);
  void Unplace(Collider& c);
  std::unique_ptr<PhysicsBody> MakeColliderBody(Collider& c, Rigidbody* follows);
  void BuildShape(Rigidbody& rb);
  void CreateRigidBody(Rigidbody& rb, PhysicsBody& body);
  void BuildJoint(HingeJoint& j);
  void DestroyJoint(HingeJoint& j);
  void RemoveObject(PhysicsBody& body);

  void ReserveForTouches();
  void PreStep(float dt);
  void ApplySpring(HingeJoint& j, float step);
  void WriteBack();
  void GatherTouches();
  void CollectNotices();
  void AddNotice(std::vector<Notice>& list, const Touch& t, bool toC0);
  bool FillHit(const Ray& ray, const btCollisionObject* obj, int child, btScalar fraction,
               const btVector3& normal, float length, RaycastHit& hit) const;
  bool Segment(const Ray& ray, float maxDistance, btVector3& from, btVector3& to,
               float& length) const;

  Engine& engine_;
  WorldSettings settings_;
  std::vector<PhysicsSettings*> settingSources_;  // enabled, the last one wins

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  // Registered components, in registration order (the order Bullet sees them).
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<HingeJoint*> joints_;
  std::vector<Rigidbody*> writeOrder_;     // built bodies, parents before children
  std::vector<Collider*> movingTriggers_;  // triggers that follow a body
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

BulletWorld::~BulletWorld() {
  TearDown();
  for (Rigidbody* rb : bodies_) rb->registered_ = false;
  for (Collider* c : colliders_) c->registered_ = false;
  for (HingeJoint* j : joints_) j->registered_ = false;
  for (auto& l : links_) l->object->SetTransformListener(nullptr);
}

void BulletWorld::CreateWorld() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  ApplySettings();
}

void BulletWorld::TearDown() {
  for (HingeJoint* j : joints_) DestroyJoint(*j);
  for (Collider* c : colliders_) Unplace(*c);
  for (Rigidbody* rb : bodies_) {
    if (!rb->body_) continue;
    btRigidBody* b = rb->body_->rigid();
    rb->velocity_ = FromBt(b->getLinearVelocity());
    rb->angularVelocity_ = FromBt(b->getAngularVelocity());
    RemoveObject(*rb->body_);
    rb->body_.reset();
    rb->shapeDirty_ = true;
  }
  writeOrder_.clear();
  movingTriggers_.clear();
}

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

void BulletWorld::Remove(PhysicsSettings& s) {
  std::erase(settingSources_, &s);
  ApplySettings();
}

// ---------------------------------------------------------------- registration

void BulletWorld::Acquire(GameObject& o) {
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
  if (!link || --link->users > 0) return;
  o.SetTransformListener(nullptr);
  std::erase_if(links_, [&](const std::unique_ptr<ObjectLink>& l) { return l.get() == link; });
}

void BulletWorld::Add(Rigidbody& rb) {
  rb.registered_ = true;
  rb.shapeDirty_ = true;
  rb.depth_ = Depth(rb.transform());
  bodies_.push_back(&rb);
  Acquire(rb.gameObject());
  attachmentsStale_ = true;
  dirty_ = true;
}

void BulletWorld::Remove(Rigidbody& rb) {
  if (!rb.registered_) return;
  if (rb.body_) {
    btRigidBody* b = rb.body_->rigid();
    for (HingeJoint* j : joints_)
      if (j->constraint_->bodyA == b || j->constraint_->bodyB == b) DestroyJoint(*j);
    for (Collider* c : colliders_)
      if (c->attached_ == &rb) Unplace(*c);
    rb.velocity_ = FromBt(b->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->getAngularVelocity());
    RemoveObject(*rb.body_);
    rb.body_.reset();
  } else {
    for (Collider* c : colliders_)
      if (c->attached_ == &rb) Unplace(*c);
  }
  rb.registered_ = false;
  std::erase(bodies_, &rb);
  std::erase(writeOrder_, &rb);
  Release(rb.gameObject());
  dirty_ = true;
}

void BulletWorld::Add(Collider& c) {
  c.registered_ = true;
  c.placed_ = false;
  c.serial_ = nextSerial_++;
  colliders_.push_back(&c);
  Acquire(c.gameObject());
  dirty_ = true;
}

void BulletWorld::Remove(Collider& c) {
  if (!c.registered_) return;
  Unplace(c);
  c.registered_ = false;
  std::erase(colliders_, &c);
  Release(c.gameObject());
  dirty_ = true;
}

void BulletWorld::ColliderChanged(Collider& c) {
  if (!c.registered_) return;
  Unplace(c);
  dirty_ = true;
}

void BulletWorld::Add(HingeJoint& j) {
  j.registered_ = true;
  joints_.push_back(&j);
  dirty_ = true;
}

void BulletWorld::Remove(HingeJoint& j) {
  if (!j.registered_) return;
  DestroyJoint(j);
  j.registered_ = false;
  std::erase(joints_, &j);
}

void BulletWorld::JointChanged(HingeJoint& j) {
  if (!j.registered_) return;
  DestroyJoint(j);
  j.constraint_->framed = false;
  dirty_ = true;
}

// ---------------------------------------------------------------- building

Rigidbody* BulletWorld::AttachmentOf(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->registered_) return rb;
  return nullptr;
}

void BulletWorld::Sync() {
  if (!dirty_) return;
  dirty_ = false;
  if (attachmentsStale_) {
    attachmentsStale_ = false;
    for (Collider* c : colliders_)
      if (c->placed_ && AttachmentOf(*c) != c->attached_) Unplace(*c);
  }
  for (Collider* c : colliders_)
    if (!c->placed_) Place(*c);
  bool bodiesChanged = false;
  for (Rigidbody* rb : bodies_) {
    if (!rb->shapeDirty_) continue;
    BuildShape(*rb);
    bodiesChanged = true;
  }
  for (HingeJoint* j : joints_)
    if (!j->constraint_->constraint) BuildJoint(*j);
  if (bodiesChanged || orderStale_) {
    orderStale_ = false;
    writeOrder_.clear();
    for (Rigidbody* rb : bodies_)
      if (rb->body_) writeOrder_.push_back(rb);
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [](Rigidbody* a, Rigidbody* b) { return a->depth_ < b->depth_; });
  }
  movingTriggers_.clear();
  for (Collider* c : colliders_)
    if (c->ownBody_ && c->attached_) movingTriggers_.push_back(c);
  ReserveForTouches();
}

void BulletWorld::ReserveForTouches() {
  // Room for a few touches per collider, so steps do not allocate as contacts come and go.
  size_t pairs = 4 * colliders_.size();
  touches_.reserve(4 * pairs);  // up to four points a pair
  for (auto* keys : {&contacts_, &previousContacts_, &overlaps_, &previousOverlaps_})
    keys->reserve(pairs);
  for (auto* notices : {&begins_, &enters_, &stays_}) notices->reserve(2 * pairs);
}

void BulletWorld::Place(Collider& c) {
  Rigidbody* rb = AttachmentOf(c);
  c.attached_ = rb;
  c.placed_ = true;
  if (rb && !c.isTrigger_) {
    rb->shapeDirty_ = true;
    return;
  }
  c.ownBody_ = MakeColliderBody(c, rb);
}

void BulletWorld::Unplace(Collider& c) {
  if (!c.placed_) return;
  if (c.ownBody_) {
    RemoveObject(*c.ownBody_);
    c.ownBody_.reset();
  } else if (c.attached_) {
    c.attached_->shapeDirty_ = true;
    dirty_ = true;
  }
  c.placed_ = false;
  c.attached_ = nullptr;
  c.childIndex_ = -1;
  dirty_ = true;
}

std::unique_ptr<PhysicsBody> BulletWorld::MakeColliderBody(Collider& c, Rigidbody* follows) {
  auto body = std::make_unique<PhysicsBody>();
  body->kind = c.isTrigger_ ? PhysicsBody::Kind::Trigger : PhysicsBody::Kind::Static;
  c.builtScale_ = AbsScale(c.transform());
  body->shape = c.MakeShape(c.builtScale_);
  body->colliders.push_back(&c);
  body->object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *body->object;
  o.setCollisionShape(body->shape.get());
  o.setWorldTransform(ColliderWorldPose(c));
  o.setFriction(settings_.friction);
  o.setUserPointer(body.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  if (!c.isTrigger_) {
    world_->addCollisionObject(&o, kStaticGroup, kStaticMask);
  } else if (follows) {
    if (follows->body_) o.setIgnoreCollisionCheck(follows->body_->object.get(), true);
    world_->addCollisionObject(&o, kMovingTriggerGroup, kMovingTriggerMask);
  } else {
    world_->addCollisionObject(&o, kStaticTriggerGroup, kStaticTriggerMask);
  }
  return body;
}

void BulletWorld::BuildShape(Rigidbody& rb) {
  rb.shapeDirty_ = false;
  std::vector<Collider*> parts;
  for (Collider* c : colliders_)
    if (c->placed_ && c->attached_ == &rb && !c->isTrigger_) parts.push_back(c);

  auto next = std::make_unique<PhysicsBody>();
  next->kind = PhysicsBody::Kind::Dynamic;
  next->colliders = parts;
  bool direct = parts.size() == 1 && &parts[0]->gameObject() == &rb.gameObject() &&
                parts[0]->center() == Vec3::zero();
  if (parts.empty()) {
    next->shape = std::make_unique<btEmptyShape>();
  } else if (direct) {
    parts[0]->builtScale_ = AbsScale(parts[0]->transform());
    next->shape = parts[0]->MakeShape(parts[0]->builtScale_);
    parts[0]->childIndex_ = -1;
  } else {
    auto compound = std::make_unique<btCompoundShape>();
    for (size_t i = 0; i < parts.size(); ++i) {
      Collider& c = *parts[i];
      c.builtScale_ = AbsScale(c.transform());
      next->parts.push_back(c.MakeShape(c.builtScale_));
      compound->addChildShape(PoseUnder(c.transform(), c.center(), rb.transform()),
                              next->parts.back().get());
      c.childIndex_ = static_cast<int>(i);
    }
    next->shape = std::move(compound);
  }

  if (!rb.body_) {
    rb.body_ = std::move(next);
    CreateRigidBody(rb, *rb.body_);
    return;
  }
  // Swap the shape on the living body: its joints and velocities stay.
  PhysicsBody& body = *rb.body_;
  btRigidBody* b = body.rigid();
  world_->removeRigidBody(b);
  b->setCollisionShape(next->shape.get());
  body.shape = std::move(next->shape);
  body.parts = std::move(next->parts);
  body.colliders = std::move(next->colliders);
  ApplyMass(*b, rb.mass_, rb.inertiaScale_);
  world_->addRigidBody(b, kDynamicGroup, -1);
  for (Collider* c : colliders_)
    if (c->ownBody_ && c->attached_ == &rb) c->ownBody_->object->setIgnoreCollisionCheck(b, true);
}

void BulletWorld::CreateRigidBody(Rigidbody& rb, PhysicsBody& body) {
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, body.shape.get());
  info.m_friction = settings_.friction;
  auto rigid = std::make_unique<btRigidBody>(info);
  btRigidBody& b = *rigid;
  b.setWorldTransform(WorldPose(rb.transform()));
  b.setInterpolationWorldTransform(b.getWorldTransform());
  b.setActivationState(DISABLE_DEACTIVATION);
  b.setUserPointer(&body);
  body.object = std::move(rigid);
  ApplyMass(b, rb.mass_, rb.inertiaScale_);
  b.setLinearFactor(ToBt(rb.Frozen(Vec3::one())));
  b.setLinearVelocity(ToBt(rb.Frozen(rb.velocity_)));
  b.setAngularVelocity(ToBt(rb.angularVelocity_));
  world_->addRigidBody(&b, kDynamicGroup, -1);
  for (Collider* c : colliders_)
    if (c->ownBody_ && c->attached_ == &rb) c->ownBody_->object->setIgnoreCollisionCheck(&b, true);
}

void BulletWorld::RemoveObject(PhysicsBody& body) {
  if (body.kind == PhysicsBody::Kind::Dynamic)
    world_->removeRigidBody(body.rigid());
  else
    world_->removeCollisionObject(body.object.get());
}

void BulletWorld::BuildJoint(HingeJoint& j) {
  Rigidbody* own = j.GetComponent<Rigidbody>();
  Rigidbody* other = j.connectedBody_.get();
  if (!own || !own->body_ || (other && !other->body_)) return;  // waits for its bodies
  JointConstraint& jc = *j.constraint_;
  btRigidBody* b = own->body_->rigid();
  btRigidBody* a = other ? other->body_->rigid() : nullptr;
  if (!jc.framed || jc.framedToWorld != (a == nullptr)) {
    btTransform frame = HingeFrame(ToBt(j.transform().TransformPoint(j.anchor_)),
                                   ToBt(j.transform().TransformDirection(j.axis_).normalized()));
    jc.frameInB = b->getWorldTransform().inverse() * frame;
    jc.frameInA = a ? a->getWorldTransform().inverse() * frame : frame;
    jc.framed = true;
    jc.framedToWorld = a == nullptr;
  }
  jc.bodyA = a;
  jc.bodyB = b;
  jc.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(
      a ? *a : btTypedConstraint::getFixedBody(), *b, jc.frameInA, jc.frameInB);
  btGeneric6DofSpring2Constraint& c = *jc.constraint;
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  c.setLimit(3, 0, 0);
  c.setLimit(4, 0, 0);
  j.ApplyLimits();
  world_->addConstraint(&c, true);  // joined bodies do not collide
}

void BulletWorld::DestroyJoint(HingeJoint& j) {
  JointConstraint& jc = *j.constraint_;
  if (!jc.constraint) return;
  world_->removeConstraint(jc.constraint.get());
  jc.constraint.reset();
  jc.bodyA = jc.bodyB = nullptr;
  dirty_ = true;  // rebuilt when its bodies are back
}

// ---------------------------------------------------------------- stepping

void BulletWorld::Step(float dt) {
  Sync();
  int n = settings_.substeps;
  float h = dt / static_cast<float>(n);
  // Exactly n substeps: Bullet counts them as int(dt / h).
  while (static_cast<int>(dt / h) < n) h = std::nextafter(h, 0.0f);
  PreStep(dt);
  world_->stepSimulation(dt, n, h);
  WriteBack();
  GatherTouches();
  CollectNotices();
}

void BulletWorld::PreStep(float dt) {
  for (Rigidbody* rb : writeOrder_) {
    btRigidBody* b = rb->body_->rigid();
    btVector3 v = b->getLinearVelocity() * (1 / (1 + rb->drag_ * dt)) * b->getLinearFactor();
    btVector3 w = b->getAngularVelocity() * (1 / (1 + rb->angularDrag_ * dt));
    btScalar speed = w.length();
    if (speed > rb->maxAngularVelocity_) w *= rb->maxAngularVelocity_ / speed;
    b->setLinearVelocity(v);
    b->setAngularVelocity(w);
    rb->body_->velocityBeforeStep = FromBt(v);
  }
  for (HingeJoint* j : joints_)
    if (j->constraint_->constraint) ApplySpring(*j, dt);
}

void BulletWorld::ApplySpring(HingeJoint& j, float step) {
  btGeneric6DofSpring2Constraint& c = *j.constraint_->constraint;
  c.enableSpring(5, j.useSpring_);
  if (!j.useSpring_) return;
  c.calculateTransforms();
  const btTransform& fa = c.getCalculatedTransformA();
  const btTransform& fb = c.getCalculatedTransformB();
  btVector3 axis = fb.getBasis().getColumn(2);
  btScalar ta = TurningInertia(c.getRigidBodyA(), fa.getOrigin(), axis);
  btScalar tb = TurningInertia(c.getRigidBodyB(), fb.getOrigin(), axis);
  btScalar effective = ta == SIMD_INFINITY ? tb : (tb == SIMD_INFINITY ? ta : ta * tb / (ta + tb));
  btScalar cap = kSpringCapShare * effective / (step * step);
  btScalar k = std::clamp<btScalar>(j.spring_.spring, 0, cap);
  // The target in Bullet's sign, unwrapped to within half a turn of the angle.
  btScalar current = c.getAngle(2);
  btScalar target = -j.spring_.targetPosition * mathf::kDeg2Rad;
  target += kTwoPi * std::round((current - target) / kTwoPi);
  c.setStiffness(5, k, false);
  c.setDamping(5, std::max(0.0f, j.spring_.damper), true);
  c.setEquilibriumPoint(5, target);
}

void BulletWorld::WriteBack() {
  for (Rigidbody* rb : writeOrder_) {
    const btTransform& t = rb->body_->rigid()->getWorldTransform();
    rb->transform().SetWorldPoseFromPhysics(FromBt(t.getOrigin()), FromBt(t.getRotation()));
  }
  for (Collider* c : movingTriggers_) {
    c->ownBody_->object->setWorldTransform(ColliderWorldPose(*c));
    world_->updateSingleAabb(c->ownBody_->object.get());
  }
}

void BulletWorld::OnMoved(GameObject& o) {
  // A teleport: bodies take the transform's pose and keep their velocities.
  if (auto* rb = o.GetComponent<Rigidbody>(); rb && rb->registered_) {
    if (int depth = Depth(rb->transform()); depth != rb->depth_) {  // reparented
      rb->depth_ = depth;
      orderStale_ = dirty_ = true;
    }
    if (rb->body_) {
      btRigidBody* b = rb->body_->rigid();
      b->setWorldTransform(WorldPose(rb->transform()));
      b->setInterpolationWorldTransform(b->getWorldTransform());
      world_->updateSingleAabb(b);
    }
  }
  for (auto& comp : o.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (!c || !c->placed_) continue;
    if (AttachmentOf(*c) != c->attached_ || AbsScale(c->transform()) != c->builtScale_) {
      Unplace(*c);  // reparented or rescaled: built again before the next step or query
    } else if (c->ownBody_) {
      c->ownBody_->object->setWorldTransform(ColliderWorldPose(*c));
      world_->updateSingleAabb(c->ownBody_->object.get());
    } else if (c->childIndex_ >= 0 && c->attached_->body_) {
      PhysicsBody& body = *c->attached_->body_;
      static_cast<btCompoundShape*>(body.shape.get())
          ->updateChildTransform(c->childIndex_,
                                 PoseUnder(c->transform(), c->center(), c->attached_->transform()));
      world_->updateSingleAabb(body.object.get());
    }
  }
}

// ---------------------------------------------------------------- notices

void BulletWorld::GatherTouches() {
  touches_.clear();
  int manifolds = dispatcher_->getNumManifolds();
  uint32_t seq = 0;
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    auto* b0 = static_cast<PhysicsBody*>(m->getBody0()->getUserPointer());
    auto* b1 = static_cast<PhysicsBody*>(m->getBody1()->getUserPointer());
    const btTransform& t0 = m->getBody0()->getWorldTransform();
    const btTransform& t1 = m->getBody1()->getWorldTransform();
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // Bullet measured the points before the step moved the bodies; measure again.
      btVector3 onA = t0 * pt.m_localPointA;
      btVector3 onB = t1 * pt.m_localPointB;
      btScalar distance = (onA - onB).dot(pt.m_normalWorldOnB);
      if (distance > kKeep) continue;
      Collider* c0 = b0->ColliderAt(pt.m_index0);
      Collider* c1 = b1->ColliderAt(pt.m_index1);
      if (!c0 || !c1) continue;
      touches_.push_back({PairKey(c0->serial_, c1->serial_), distance, seq++, c0, c1, b0, b1,
                          FromBt((onA + onB) * 0.5f), FromBt(pt.m_normalWorldOnB)});
    }
  }
  std::sort(touches_.begin(), touches_.end(), [](const Touch& a, const Touch& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.distance != b.distance ? a.distance < b.distance : a.seq < b.seq;
  });
  touches_.erase(std::unique(touches_.begin(), touches_.end(),
                             [](const Touch& a, const Touch& b) { return a.key == b.key; }),
                 touches_.end());
}

void BulletWorld::AddNotice(std::vector<Notice>& list, const Touch& t, bool toC0) {
  Collider* self = toC0 ? t.c0 : t.c1;
  Collider* other = toC0 ? t.c1 : t.c0;
  PhysicsBody* selfBody = toC0 ? t.b0 : t.b1;
  PhysicsBody* otherBody = toC0 ? t.b1 : t.b0;
  list.push_back({self, other, self->gameObject().creationOrder(),
                  other->gameObject().creationOrder(), self->serial_, other->serial_, t.point,
                  toC0 ? t.normalTo0 : -t.normalTo0,
                  otherBody->velocityBeforeStep - selfBody->velocityBeforeStep});
}

void BulletWorld::CollectNotices() {
  contacts_.clear();
  overlaps_.clear();
  for (const Touch& t : touches_) {
    bool trigger = t.c0->isTrigger_ || t.c1->isTrigger_;
    std::vector<uint64_t>& now = trigger ? overlaps_ : contacts_;
    const std::vector<uint64_t>& before = trigger ? previousOverlaps_ : previousContacts_;
    bool was = std::binary_search(before.begin(), before.end(), t.key);
    if (t.distance > (was ? kKeep : kTouch)) continue;
    now.push_back(t.key);
    bool began = !was;
    if (trigger) {
      for (bool toC0 : {true, false}) {
        if (began) AddNotice(enters_, t, toC0);
        AddNotice(stays_, t, toC0);
      }
    } else if (began) {
      AddNotice(begins_, t, true);
      AddNotice(begins_, t, false);
    }
  }
  contacts_.swap(previousContacts_);
  overlaps_.swap(previousOverlaps_);
  auto order = [](const Notice& a, const Notice& b) {
    if (a.selfOrder != b.selfOrder) return a.selfOrder < b.selfOrder;
    if (a.otherOrder != b.otherOrder) return a.otherOrder < b.otherOrder;
    if (a.selfSerial != b.selfSerial) return a.selfSerial < b.selfSerial;
    return a.otherSerial < b.otherSerial;
  };
  std::sort(begins_.begin(), begins_.end(), order);
  std::sort(enters_.begin(), enters_.end(), order);
  std::sort(stays_.begin(), stays_.end(), order);
}

void BulletWorld::DispatchNotices() {
  // Colliders a callback destroyed, disabled or moved out are skipped.
  auto live = [](const Notice& n, Collider*& self, Collider*& other) {
    self = n.self.get();
    other = n.other.get();
    return self && other && self->registered_ && other->registered_;
  };
  Collider *self, *other;
  for (const Notice& n : begins_) {
    if (!live(n, self, other)) continue;
    Collision col{.collider = other,
                  .gameObject = &other->gameObject(),
                  .rigidbody = other->attached_,
                  .point = n.point,
                  .normal = n.normal,
                  .relativeVelocity = n.relativeVelocity};
    engine_.SendToComponents(self->gameObject(), "OnCollisionEnter",
                             [&](Component& c) { c.OnCollisionEnter(col); });
  }
  for (const Notice& n : enters_) {
    if (!live(n, self, other)) continue;
    engine_.SendToComponents(self->gameObject(), "OnTriggerEnter",
                             [&](Component& c) { c.OnTriggerEnter(*other); });
  }
  for (const Notice& n : stays_) {
    if (!live(n, self, other)) continue;
    engine_.SendToComponents(self->gameObject(), "OnTriggerStay",
                             [&](Component& c) { c.OnTriggerStay(*other); });
  }
  begins_.clear();
  enters_.clear();
  stays_.clear();
}

// ---------------------------------------------------------------- rays

bool BulletWorld::Segment(const Ray& ray, float maxDistance, btVector3& from, btVector3& to,
                          float& length) const {
  Vec3 dir = ray.direction.normalized();
  if (dir == Vec3::zero() || !(maxDistance > 0)) return false;
  length = std::min(maxDistance, kMaxRayLength);
  from = ToBt(ray.origin);
  to = ToBt(ray.origin + dir * length);
  return true;
}

bool BulletWorld::FillHit(const Ray& ray, const btCollisionObject* obj, int child,
                          btScalar fraction, const btVector3& normal, float length,
                          RaycastHit& hit) const {
  Collider* c = static_cast<PhysicsBody*>(obj->getUserPointer())->ColliderAt(child);
  if (!c) return false;
  hit.collider = c;
  hit.distance = fraction * length;
  hit.point = ray.origin + ray.direction.normalized() * hit.distance;
  hit.normal = FromBt(normal).normalized();
  hit.rigidbody = c->attachedRigidbody();
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &c->transform();
  return true;
}

bool BulletWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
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
  rayRecords_.clear();
  AllRays cb;
  cb.out = &rayRecords_;
  world_->rayTest(from, to, cb);
  std::sort(rayRecords_.begin(), rayRecords_.end(),
            [](const RayRecord& a, const RayRecord& b) { return a.fraction < b.fraction; });
  for (const RayRecord& r : rayRecords_) {
    RaycastHit hit;
    if (FillHit(ray, r.object, r.child, r.fraction, r.normal, length, hit)) hits.push_back(hit);
  }
  return hits;
}

// ---------------------------------------------------------------- the face

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<BulletWorld>(engine)) {}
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
void PhysicsWorld::Add(Rigidbody& b) { impl_->Add(b); }
void PhysicsWorld::Remove(Rigidbody& b) { impl_->Remove(b); }
void PhysicsWorld::Add(Collider& c) { impl_->Add(c); }
void PhysicsWorld::Remove(Collider& c) { impl_->Remove(c); }
void PhysicsWorld::ColliderChanged(Collider& c) { impl_->ColliderChanged(c); }
void PhysicsWorld::Add(HingeJoint& j) { impl_->Add(j); }
void PhysicsWorld::Remove(HingeJoint& j) { impl_->Remove(j); }
void PhysicsWorld::JointChanged(HingeJoint& j) { impl_->JointChanged(j); }
void PhysicsWorld::Add(PhysicsSettings& s) { impl_->Add(s); }
void PhysicsWorld::Remove(PhysicsSettings& s) { impl_->Remove(s); }

}  // namespace fw
