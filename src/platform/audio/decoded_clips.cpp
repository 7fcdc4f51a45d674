// The process's decoded clips, kept as the scenes are (kept_reads.h).
#include "platform/audio/decoded_clips.h"

#include <string>

#include "platform/errors.h"
#include "platform/json_reader.h"
#include "platform/kept_reads.h"

namespace fw {

std::shared_ptr<Mix_Chunk> DecodeClip(const std::filesystem::path& file) {
  std::string key = "clip " + file.string();
  if (std::shared_ptr<const void> kept = FindKeptRead(key))
    return std::static_pointer_cast<Mix_Chunk>(std::const_pointer_cast<void>(kept));
  std::string bytes;
  try {
    bytes = ReadTextFile(file, file.string());
  } catch (const DataError& e) {
    Mix_SetError("%s", e.what());
    return nullptr;
  }
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!chunk) return nullptr;
  // Freed once no engine holds it; the mixer halts a channel still playing it.
  std::shared_ptr<Mix_Chunk> decoded(chunk, Mix_FreeChunk);
  KeepRead(key, decoded, {{file, std::move(bytes)}});
  return decoded;
}

}  // namespace fw
