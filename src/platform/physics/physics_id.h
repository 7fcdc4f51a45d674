// A physics component's handle on its record in the physics world: an index
// and a generation, so that a handle outliving its record finds nothing.
// Plain data; the records it names are the main thread's.
#pragma once

#include <cstdint>

namespace fw {

struct PhysicsId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: no record
  bool valid() const { return generation != 0; }
  friend bool operator==(PhysicsId, PhysicsId) = default;
};

}  // namespace fw
