// The physics world's settings as scene data: put one PhysicsSettings on any
// object of a scene. The world takes them when the component is enabled and
// keeps them across rebuilds while it lives; without one the defaults hold.
// With several, the one enabled last wins. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace fw {

template <class T>
class TypeBuilder;

struct WorldSettings {
  Vec3 gravity{0, -9.81f, 0};
  int substeps = 1;           // Bullet steps per fixed step (1 to 16)
  int solverIterations = 10;  // 1 to 100
  float friction = 0.9f;      // every collider's; Bullet multiplies the two of a contact
};

class PhysicsSettings : public Component {
  FW_COMPONENT(PhysicsSettings)
 public:
  // Scene fields: gravity, substeps, solverIterations, friction (defaults as WorldSettings).
  static void Describe(TypeBuilder<PhysicsSettings>& t);

  WorldSettings settings() const;

  void OnEnable() override;  // SceneError when a value is out of range
  void OnDisable() override;

 private:
  Vec3 gravity_ = WorldSettings{}.gravity;
  int substeps_ = WorldSettings{}.substeps;
  int solverIterations_ = WorldSettings{}.solverIterations;
  float friction_ = WorldSettings{}.friction;
  bool added_ = false;
};

}  // namespace fw
