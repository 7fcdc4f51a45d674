// The GL meshes of the primitive renderer: the unit box, sphere, cylinder and
// plane, and capsules by size (made on first use). Main thread, with the GL
// context current.
#pragma once

#include <map>
#include <utility>

#include "platform/render/gl_resources.h"
#include "platform/render/mesh_renderer.h"

namespace fw {

class MeshCache {
 public:
  MeshCache();
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The mesh of `r`, its shape grown by `grow` world units on every side where
  // the mesh carries its size (capsules; the others are scaled by the caller).
  const GpuMesh& For(const MeshRenderer& r, float grow = 0);
  const GpuMesh& Unit(PrimitiveMesh kind) { return unit_[kind]; }

 private:
  std::map<PrimitiveMesh, GpuMesh> unit_;
  std::map<std::pair<float, float>, GpuMesh> capsules_;  // by radius and height
};

}  // namespace fw
