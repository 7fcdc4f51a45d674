// What a WAV file's header says, read without decoding the samples, so that a
// clip's length is known while its samples are decoded in the background.
// Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace fw {

// The frame count of a plain PCM WAV file (8- or 16-bit, mono or stereo) at
// `rate` Hz whose data lies whole inside the file; empty for anything else.
std::optional<uint64_t> PcmWavFrames(const std::filesystem::path& file, uint32_t rate);

}  // namespace fw
