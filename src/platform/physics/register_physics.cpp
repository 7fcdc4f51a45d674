// Registers the physics components and the camera.
#include "platform/camera.h"
#include "platform/fields.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/rigidbody.h"

namespace fw {

// Makes one Add call per component type on the caller's registry and keeps no state, so a new
// physics component needs its own line here to be registered with the rest.
void RegisterPhysicsComponents(ComponentRegistry& r) {
  r.Add<Rigidbody>();
  r.Add<BoxCollider>();
  r.Add<SphereCollider>();
  r.Add<CapsuleCollider>();
  r.Add<HingeJoint>();
  r.Add<PhysicsSettings>();
  r.Add<Camera>();
}

}  // namespace fw
