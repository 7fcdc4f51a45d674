// Primitive meshes uploaded once, capsules by size.
#include "platform/render/mesh_cache.h"

#include "platform/render/meshes.h"

namespace fw {

MeshCache::MeshCache() {
  unit_[PrimitiveMesh::Box] = UploadMesh(meshes::Box());
  unit_[PrimitiveMesh::Sphere] = UploadMesh(meshes::Sphere());
  unit_[PrimitiveMesh::Cylinder] = UploadMesh(meshes::Cylinder());
  unit_[PrimitiveMesh::Plane] = UploadMesh(meshes::Plane());
}

MeshCache::~MeshCache() {
  for (auto& [kind, m] : unit_) Free(m);
  for (auto& [key, m] : capsules_) Free(m);
}

const GpuMesh& MeshCache::For(const MeshRenderer& r, float grow) {
  if (r.mesh != PrimitiveMesh::Capsule) return unit_[r.mesh];
  // Height grows at both ends: size.x 1, size.y 2 and grow 0.1 give radius 0.6 and height 2.2.
  std::pair<float, float> key{r.size.x / 2 + grow, r.size.y + 2 * grow};
  auto it = capsules_.find(key);
  // Each new pair of radius and height adds a mesh that is kept until the cache is destroyed.
  if (it == capsules_.end())
    it = capsules_.emplace(key, UploadMesh(meshes::Capsule(key.first, key.second))).first;
  // Stays valid as more capsules are added, since std::map does not move its elements.
  return it->second;
}

}  // namespace fw
