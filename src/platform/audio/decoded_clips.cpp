// The process's decoded clips, checked byte for byte against their files.
#include "platform/audio/decoded_clips.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/errors.h"
#include "platform/json_reader.h"

namespace fw {
namespace {

struct Decoded {
  std::string bytes;
  std::shared_ptr<Mix_Chunk> chunk;
};

}  // namespace

std::shared_ptr<Mix_Chunk> DecodeClip(const std::filesystem::path& file) {
  std::string bytes;
  try {
    bytes = ReadTextFile(file, file.string());
  } catch (const DataError& e) {
    Mix_SetError("%s", e.what());
    return nullptr;
  }
  static std::mutex mutex;
  // Never destroyed: engines may outlive static destruction's order.
  static auto& decoded = *new std::map<std::string, Decoded>;
  std::lock_guard lock(mutex);
  Decoded& d = decoded[file.string()];
  if (d.chunk && d.bytes == bytes) return d.chunk;
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!chunk) {
    decoded.erase(file.string());
    return nullptr;
  }
  // Freed once no engine holds it; the mixer halts a channel still playing it.
  d = {std::move(bytes), std::shared_ptr<Mix_Chunk>(chunk, Mix_FreeChunk)};
  return d.chunk;
}

}  // namespace fw
