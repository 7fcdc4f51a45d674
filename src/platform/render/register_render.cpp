// Registers the world-drawing component types.
#include "platform/fields.h"
#include "platform/render/camera_shake.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/sky.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"

namespace fw {

// Adds the component types that draw the world, or alter how it is shown, to the caller's registry
// in one call, and keeps no state of its own.
void RegisterRenderComponents(ComponentRegistry& r) {
  r.Add<MeshRenderer>();
  r.Add<SpriteRenderer>();
  r.Add<TextMesh>();
  r.Add<Sky>();
  r.Add<PostProcessVolume>();
  r.Add<ParticleEmitter>();
  r.Add<CameraShake>();
}

}  // namespace fw
