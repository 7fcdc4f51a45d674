// Contacts: touching pairs read from Bullet's manifolds after each step, turned
// into begin, enter and stay notices in a fixed order, and dispatched.
#include <algorithm>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/collider.h"

namespace fw {

namespace {

// A pair begins touching when a contact point is within kTouch (resting
// contacts hover at +-1e-9 m, so "<= 0" would flicker) and stays touching
// until its points are more than kKeep apart.
constexpr float kTouch = 1e-3f;
constexpr float kKeep = 1e-2f;

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

}  // namespace

void BulletWorld::ReserveForTouches() {
  // Room for a few touches per collider, so steps do not allocate as contacts come and go.
  size_t pairs = 4 * colliders_.size();
  touches_.reserve(4 * pairs);  // up to four points a pair
  for (auto* keys : {&contacts_, &previousContacts_, &overlaps_, &previousOverlaps_})
    keys->reserve(pairs);
  for (auto* notices : {&begins_, &enters_, &stays_}) notices->reserve(2 * pairs);
}

void BulletWorld::GatherTouches() {
  touches_.clear();
  int manifolds = dispatcher_->getNumManifolds();
  uint32_t seq = 0;
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;  // most pairs whose bounds meet
    auto* b0 = static_cast<PhysicsBody*>(m->getBody0()->getUserPointer());
    auto* b1 = static_cast<PhysicsBody*>(m->getBody1()->getUserPointer());
    const btTransform& t0 = m->getBody0()->getWorldTransform();
    const btTransform& t1 = m->getBody1()->getWorldTransform();
    // Between two bodies of one collider each, every point names the same
    // pair: only the manifold's deepest point (the first of equals) is kept,
    // the one the sort below would keep.
    bool onePair = b0->colliders.size() == 1 && b1->colliders.size() == 1;
    size_t first = touches_.size();
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // Bullet measured the points before the step moved the bodies; measure again.
      btVector3 onA = t0 * pt.m_localPointA;
      btVector3 onB = t1 * pt.m_localPointB;
      btScalar distance = (onA - onB).dot(pt.m_normalWorldOnB);
      if (distance > kKeep) continue;
      if (onePair && touches_.size() > first) {
        Touch& best = touches_.back();
        if (distance < best.distance) {
          best.distance = distance;
          best.seq = seq;
          best.point = FromBt((onA + onB) * 0.5f);
          best.normalTo0 = FromBt(pt.m_normalWorldOnB);
        }
        ++seq;
        continue;
      }
      PhysicsId c0 = b0->ColliderAt(pt.m_index0);
      PhysicsId c1 = b1->ColliderAt(pt.m_index1);
      if (!c0.valid() || !c1.valid()) continue;
      touches_.push_back({PairKey(colliderRecords_[c0].serial, colliderRecords_[c1].serial),
                          distance, seq++, c0, c1, b0, b1, FromBt((onA + onB) * 0.5f),
                          FromBt(pt.m_normalWorldOnB)});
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

void BulletWorld::AddNotice(std::vector<Notice>& list, const Touch& t, bool toC0, uint8_t kind) {
  const ColliderRecord& self = colliderRecords_[toC0 ? t.c0 : t.c1];
  if (!(self.owner->gameObject().noticesTaken() & kind)) return;  // no component would take it
  const ColliderRecord& other = colliderRecords_[toC0 ? t.c1 : t.c0];
  PhysicsBody* selfBody = toC0 ? t.b0 : t.b1;
  PhysicsBody* otherBody = toC0 ? t.b1 : t.b0;
  list.push_back({self.owner, other.owner, self.owner->gameObject().creationOrder(),
                  other.owner->gameObject().creationOrder(), self.serial, other.serial, t.point,
                  toC0 ? t.normalTo0 : -t.normalTo0,
                  otherBody->velocityBeforeStep - selfBody->velocityBeforeStep});
}

void BulletWorld::CollectNotices() {
  contacts_.clear();
  overlaps_.clear();
  for (const Touch& t : touches_) {
    bool trigger =
        colliderRecords_[t.c0].owner->isTrigger() || colliderRecords_[t.c1].owner->isTrigger();
    std::vector<uint64_t>& now = trigger ? overlaps_ : contacts_;
    const std::vector<uint64_t>& before = trigger ? previousOverlaps_ : previousContacts_;
    bool was = std::binary_search(before.begin(), before.end(), t.key);
    if (t.distance > (was ? kKeep : kTouch)) continue;
    now.push_back(t.key);
    bool began = !was;
    // Both sides' notices are skipped at once when neither side takes any.
    uint8_t taken = colliderRecords_[t.c0].owner->gameObject().noticesTaken() |
                    colliderRecords_[t.c1].owner->gameObject().noticesTaken();
    if (!(taken & (trigger ? kTriggerEnterNotice | kTriggerStayNotice : kCollisionEnterNotice)))
      continue;
    if (trigger) {
      for (bool toC0 : {true, false}) {
        if (began) AddNotice(enters_, t, toC0, kTriggerEnterNotice);
        AddNotice(stays_, t, toC0, kTriggerStayNotice);
      }
    } else if (began) {
      AddNotice(begins_, t, true, kCollisionEnterNotice);
      AddNotice(begins_, t, false, kCollisionEnterNotice);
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
  // Callbacks may build bodies (and so grow these lists' room): each notice is
  // copied out by index, never read through a reference into the list.
  auto each = [&](const std::vector<Notice>& list, auto deliver) {
    for (size_t i = 0; i < list.size(); ++i) {
      Notice n = list[i];
      Collider* self = n.self.get();
      Collider* other = n.other.get();
      if (self && other && colliderRecords_.Find(self->physicsId()) &&
          colliderRecords_.Find(other->physicsId()))
        deliver(n, *self, *other);
    }
  };
  each(begins_, [&](const Notice& n, Collider& self, Collider& other) {
    Collision col{.collider = &other,
                  .gameObject = &other.gameObject(),
                  .rigidbody = other.attachedRigidbody(),
                  .point = n.point,
                  .normal = n.normal,
                  .relativeVelocity = n.relativeVelocity};
    engine_.SendToComponents(self.gameObject(), "OnCollisionEnter",
                             [&](Component& c) { c.OnCollisionEnter(col); });
  });
  each(enters_, [&](const Notice&, Collider& self, Collider& other) {
    engine_.SendToComponents(self.gameObject(), "OnTriggerEnter",
                             [&](Component& c) { c.OnTriggerEnter(other); });
  });
  each(stays_, [&](const Notice&, Collider& self, Collider& other) {
    engine_.SendToComponents(self.gameObject(), "OnTriggerStay",
                             [&](Component& c) { c.OnTriggerStay(other); });
  });
  begins_.clear();
  enters_.clear();
  stays_.clear();
}

}  // namespace fw
