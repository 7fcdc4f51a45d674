// A plain Bullet world and everything it is built from, owned together: what
// the benchmarks step beside the engine's world. Members go in reverse order,
// so the joints and bodies leave before the world.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "support/raw_hinge.h"

namespace fw::bench {

struct RawBullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<RawHinge> joints;
};

}  // namespace fw::bench
