// Registers the audio component types.
#include "platform/audio/audio_source.h"
#include "platform/fields.h"

namespace fw {

void RegisterAudioComponents(ComponentRegistry& r) { r.Add<AudioSource>(); }

}  // namespace fw
