// An object's place in the world: local position, rotation and scale relative
// to its parent, the children in order, and world-space conversions.
// Moving a transform moves the physics bodies under it (a teleport that keeps velocities).
// Main thread.
#pragma once

#include <string_view>
#include <vector>

#include "platform/math.h"

namespace fw {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  // World space.
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  Vec3 lossyScale() const;

  // Parent space.
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }

  // Hierarchy. SetParent(nullptr) makes the object a scene root.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // SceneError when out of range
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  // A direct child by name, or a descendant by slash path ("Arm/Hand"); nullptr if none.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;

  // What turning a world pose into one under this transform needs, read once
  // for all the children the physics layer writes in a row.
  struct InverseFrame {
    Vec3 position;
    Quat inverseRotation;
    Vec3 inverseScale;  // 0 on an axis scaled to 0
    Vec3 ToLocal(Vec3 world) const {
      return Scale(inverseRotation * (world - position), inverseScale);
    }
  };
  InverseFrame inverseFrame() const;
  // Used by the physics layer to write simulated poses without a teleport;
  // `parentFrame` is the parent's inverseFrame() as it is now (nullptr
  // without a parent).
  void SetWorldPoseFromPhysics(Vec3 position, Quat rotation, const InverseFrame* parentFrame);

 private:
  friend class Engine;
  void NotifyMoved();
  void DetachFromParent();

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::one();
};

}  // namespace fw
