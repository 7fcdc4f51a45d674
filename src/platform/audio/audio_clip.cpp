// Clip fields: an asset reference decoded through the current engine's audio system.
#include "platform/audio/audio_clip.h"

#include "platform/audio/audio_system.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace fw {

void FieldTraits<AudioClipRef>::Read(const Json& v, AudioClipRef& out, const LoadContext& ctx) {
  std::string path = ReadAssetRef(v, ctx);
  if (path.empty()) {
    out = nullptr;
    return;
  }
  std::filesystem::path file = ctx.AssetFile(path);  // a path out of the assets folder stays fatal
  try {
    out = Engine::Current().audio().LoadClip(file, path);
  } catch (const DataError& e) {
    // One sound is not worth the scene: the field stays empty (silent) and the
    // error is reported once, named as the context names any load error.
    out = nullptr;
    try {
      ctx.Fail(e.message());
    } catch (const DataError& named) {
      Log::EngineError(named.what());
    }
  }
}

Json FieldTraits<AudioClipRef>::Show(const AudioClipRef& clip) {
  return clip ? Json{{"asset", clip->name()}} : Json(nullptr);
}

}  // namespace fw
