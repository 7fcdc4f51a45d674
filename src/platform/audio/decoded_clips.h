// Clips decoded before in this process, for the next engine's audio system (the
// tests and the level lab open the same scenes many times): a decoding is
// reused while its file holds the same bytes. The mixer's output format is
// fixed, so one decoding suits every engine. Needs the mixer open.
#pragma once

#include <SDL_mixer.h>

#include <filesystem>
#include <memory>

namespace fw {

// Null when the file cannot be read or decoded (Mix_GetError says why).
std::shared_ptr<Mix_Chunk> DecodeClip(const std::filesystem::path& file);

}  // namespace fw
