// Internal to the physics layer: the world's record of each registered physics
// component, held in tables that the components' handles index. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/physics/bullet_body.h"
#include "platform/physics/physics_id.h"

namespace fw {

class Collider;
class HingeJoint;
class Rigidbody;

struct BodyRecord {
  Rigidbody* owner = nullptr;
  std::unique_ptr<PhysicsBody> body;  // the Bullet body, once built
  Vec3 velocity;                      // kept while it is not built (and across rebuilds)
  Vec3 angularVelocity;
  bool shapeDirty = true;  // its colliders changed: rebuild the shape before the next step
  int depth = 0;           // transform depth: poses are written parents first
};

struct ColliderRecord {
  Collider* owner = nullptr;
  uint32_t serial = 0;  // registration order: stable pair keys and tie-breaks
  bool placed = false;  // built into the world (own body or a body's shape)
  Rigidbody* attached = nullptr;
  std::unique_ptr<PhysicsBody> ownBody;  // its own static or trigger collision object
  int childIndex = -1;                   // index in the attached body's compound shape
  Vec3 builtScale;                       // the world scale its shape was made at
};

struct JointRecord {
  HingeJoint* owner = nullptr;
  JointConstraint joint;
};

// Records by handle: freed slots are reused with the next generation.
template <class R>
class RecordTable {
 public:
  PhysicsId Add(R record) {
    uint32_t i;
    if (!free_.empty()) {
      i = free_.back();
      free_.pop_back();
    } else {
      i = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
      free_.reserve(slots_.capacity());  // so that Remove never allocates
    }
    Slot& s = slots_[i];
    s.record = std::move(record);
    s.live = true;
    return {i, s.generation};
  }
  void Remove(PhysicsId id) {
    if (!Find(id)) return;
    Slot& s = slots_[id.index];
    s.record = R{};
    s.live = false;
    ++s.generation;
    free_.push_back(id.index);
  }
  // nullptr for a handle whose record is gone.
  R* Find(PhysicsId id) {
    if (!id.valid() || id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.live && s.generation == id.generation ? &s.record : nullptr;
  }
  // For handles the world itself keeps, which are always live.
  R& operator[](PhysicsId id) { return slots_[id.index].record; }

 private:
  struct Slot {
    R record;
    uint32_t generation = 1;
    bool live = false;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace fw
