// Colliders: box, sphere and capsule shapes, solid or trigger. A solid collider
// joins the nearest Rigidbody on its object or above it (several make one
// compound body); with none above it, it is static. A trigger is a volume of
// its own that follows its transform and reports overlaps, never pushes.
// Sizes are in the object's local units (its world scale applies when built).
// Main thread only.
#pragma once

#include <memory>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics_id.h"

class btCollisionShape;

namespace fw {

template <class T>
class TypeBuilder;
class Rigidbody;

// What a contact-begin notice tells the receiving collider's components about
// the other side, as it was at the step. It lives for the OnCollisionEnter call
// only; its pointers stay valid until their object is removed (at once by an
// immediate destroy, else at the end of the frame it was destroyed in): keep a
// Handle to use one later.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // its object
  Rigidbody* rigidbody = nullptr;    // its body; nullptr when it is static
  Vec3 point;                        // a world point of the contact
  Vec3 normal;                       // unit, pointing from the other collider towards this one
  Vec3 relativeVelocity;             // the other's velocity minus this one's, before the step
};

class Collider : public Component {
 public:
  // Scene fields: center, isTrigger.
  static void Describe(TypeBuilder<Collider>& t);

  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // The body this collider moves with (solid or trigger), or nullptr.
  Rigidbody* attachedRigidbody() const;
  // Its record in the physics world while enabled; invalid otherwise.
  PhysicsId physicsId() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;

  // The Bullet shape at this world scale, about the collider's own centre.
  virtual std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const = 0;

 protected:
  void Changed();  // a shape field changed: rebuild what it belongs to

 private:
  Vec3 center_;
  bool isTrigger_ = false;
  PhysicsId id_;
};

class BoxCollider : public Collider {
  FW_COMPONENT(BoxCollider)
 public:
  static void Describe(TypeBuilder<BoxCollider>& t);  // + size
  Vec3 size() const { return size_; }
  void SetSize(Vec3 s);
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;

 private:
  Vec3 size_ = Vec3::one();
};

class SphereCollider : public Collider {
  FW_COMPONENT(SphereCollider)
 public:
  static void Describe(TypeBuilder<SphereCollider>& t);  // + radius
  float radius() const { return radius_; }
  void SetRadius(float r);
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  FW_COMPONENT(CapsuleCollider)
 public:
  // + radius, height (end to end, caps included), direction (0 = X, 1 = Y, 2 = Z).
  static void Describe(TypeBuilder<CapsuleCollider>& t);
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  void SetRadius(float r);
  void SetHeight(float h);
  void SetDirection(int axis);  // SceneError unless 0, 1 or 2
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

}  // namespace fw
