// A simulated rigid body. Its shape is made of the colliders on its object and
// on descendants that have no body of their own; its frame (and centre of mass)
// is its object's transform, and each physics step writes the pose back there.
// Units: kg, m/s, rad/s (world axes), N. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics_id.h"

class btRigidBody;

namespace fw {

template <class T>
class TypeBuilder;
template <class E>
struct EnumMembers;
struct BodyRecord;

enum class ForceMode {
  Force,    // continuous, over the next step: dv = F dt / m
  Impulse,  // at once: dv = J / m
};

// Freeze-position bits, with the values scene data uses.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezePosition = 14,
};
template <>
struct EnumMembers<RigidbodyConstraints> {
  static constexpr int mask = static_cast<int>(RigidbodyConstraints::FreezePosition);
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<int>(a) &
                                           static_cast<int>(RigidbodyConstraints::FreezePosition));
}

class Rigidbody : public Component {
  FW_COMPONENT(Rigidbody)
 public:
  // Scene fields: mass, inertiaScale, drag, angularDrag, maxAngularVelocity, constraints.
  static void Describe(TypeBuilder<Rigidbody>& t);

  // World position of the body; setting it moves the transform (a teleport).
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);  // frozen axes stay 0
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 w);  // capped at maxAngularVelocity before the next step

  float mass() const { return mass_; }
  void SetMass(float kg);  // recomputes the inertia too; SceneError unless > 0
  // Scales the inertia the colliders give; setting it recomputes the inertia.
  float inertiaScale() const { return inertiaScale_; }
  void SetInertiaScale(float scale);  // SceneError unless > 0
  // Per-second drag, applied before each step as v *= 1 / (1 + drag dt).
  float drag() const { return drag_; }
  void SetDrag(float perSecond);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float perSecond);
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radPerSecond);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

  Vec3 Frozen(Vec3 v) const;  // v with the frozen axes zeroed
  // Its record in the physics world while enabled; invalid otherwise.
  PhysicsId physicsId() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  BodyRecord* Record() const;  // with the Bullet body built if it is pending; nullptr if disabled
  btRigidBody* Built() const;  // the Bullet body, or nullptr

  float mass_ = 1;
  float inertiaScale_ = 1;  // on the inertia the colliders give
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;

  // Kept while the body is disabled (the world keeps them while it is enabled).
  Vec3 velocity_;
  Vec3 angularVelocity_;
  PhysicsId id_;
};

}  // namespace fw
