// PhysicsSettings: the world's settings read from scene data.
#include "platform/physics/physics_settings.h"

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/physics/physics_world.h"

namespace fw {

void PhysicsSettings::Describe(TypeBuilder<PhysicsSettings>& t) {
  t.Field("gravity", &PhysicsSettings::gravity_)
      .Field("substeps", &PhysicsSettings::substeps_, Limits::Between(1, 16))
      .Field("solverIterations", &PhysicsSettings::solverIterations_, Limits::Between(1, 100))
      .Field("friction", &PhysicsSettings::friction_, Limits::AtLeast(0));
}

WorldSettings PhysicsSettings::settings() const {
  return {gravity_, substeps_, solverIterations_, friction_};
}

// The values come from scene data only, checked by the field limits when read.
void PhysicsSettings::OnEnable() {
  gameObject().engine().physics().Add(*this);
  added_ = true;
}

void PhysicsSettings::OnDisable() {
  if (!added_) return;
  added_ = false;
  gameObject().engine().physics().Remove(*this);
}

}  // namespace fw
