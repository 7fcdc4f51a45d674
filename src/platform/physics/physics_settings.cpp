// PhysicsSettings: the world's settings read from scene data.
#include "platform/physics/physics_settings.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/fields.h"
#include "platform/physics/physics_world.h"

namespace fw {

namespace {
void Check(bool ok, const char* what, float value) {
  if (!ok) throw SceneError(fmt::format("PhysicsSettings {} out of range: {}", what, value));
}
}  // namespace

void PhysicsSettings::Describe(TypeBuilder<PhysicsSettings>& t) {
  t.Field("gravity", &PhysicsSettings::gravity_)
      .Field("substeps", &PhysicsSettings::substeps_)
      .Field("solverIterations", &PhysicsSettings::solverIterations_)
      .Field("friction", &PhysicsSettings::friction_);
}

WorldSettings PhysicsSettings::settings() const {
  return {gravity_, substeps_, solverIterations_, friction_};
}

void PhysicsSettings::OnEnable() {
  Check(std::isfinite(gravity_.x) && std::isfinite(gravity_.y) && std::isfinite(gravity_.z),
        "gravity", gravity_.magnitude());
  Check(substeps_ >= 1 && substeps_ <= 16, "substeps", static_cast<float>(substeps_));
  Check(solverIterations_ >= 1 && solverIterations_ <= 100, "solverIterations",
        static_cast<float>(solverIterations_));
  Check(std::isfinite(friction_) && friction_ >= 0, "friction", friction_);
  gameObject().engine().physics().Add(*this);
  added_ = true;
}

void PhysicsSettings::OnDisable() {
  if (!added_) return;
  added_ = false;
  gameObject().engine().physics().Remove(*this);
}

}  // namespace fw
