// Clip fields: an asset reference decoded through the current engine's audio system.
#include "platform/audio/audio_clip.h"

#include "platform/audio/audio_system.h"
#include "platform/engine.h"

namespace fw {

void FieldTraits<AudioClipRef>::Read(const Json& v, AudioClipRef& out, const LoadContext& ctx) {
  std::string path = ReadAssetRef(v, ctx);
  if (path.empty()) {
    out = nullptr;
    return;
  }
  try {
    out = Engine::Current().audio().LoadClip(ctx.AssetFile(path), path);
  } catch (const DataError& e) {
    ctx.Fail(e.message());
  }
}

Json FieldTraits<AudioClipRef>::Show(const AudioClipRef& clip) {
  return clip ? Json{{"asset", clip->name()}} : Json(nullptr);
}

}  // namespace fw
