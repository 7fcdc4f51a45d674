// Registers the engine's own component types.
#include "platform/fields.h"
#include "platform/virtual_camera.h"

namespace fw {

// Hands one registry in turn to four functions declared here by hand, so no header of theirs is
// included, then adds the two camera types itself.
void RegisterPhysicsComponents(ComponentRegistry& r);
void RegisterUiComponents(ComponentRegistry& r);
void RegisterAudioComponents(ComponentRegistry& r);
void RegisterRenderComponents(ComponentRegistry& r);

void RegisterPlatformComponents(ComponentRegistry& r) {
  RegisterPhysicsComponents(r);
  RegisterUiComponents(r);
  RegisterAudioComponents(r);
  RegisterRenderComponents(r);
  r.Add<VirtualCamera>();
  r.Add<CameraBrain>();
}

}  // namespace fw
