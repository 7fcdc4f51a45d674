// The RIFF chunks of a WAV file, up to its data chunk.
#include "platform/audio/wav_info.h"

#include <cstring>
#include <fstream>

namespace fw {

namespace {

uint32_t Le32(const unsigned char* p) {
  // The top byte is widened before its shift, since 128 or more shifted by 24 does not fit a
  // signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Walks the chunks in file order, with `at` tracking the offset, so the format must come before
// the data. After a 44-byte header, 176400 data bytes in 4-byte frames give 44100 frames.
std::optional<uint64_t> PcmWavFrames(const std::filesystem::path& file, uint32_t rate) {
  std::error_code ec;
  uint64_t fileSize = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  unsigned char riff[12];
  if (ec || !in.read(reinterpret_cast<char*>(riff), sizeof riff) ||
      std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return std::nullopt;
  uint64_t at = sizeof riff;
  bool plainPcm = false;
  uint16_t blockAlign = 0;
  unsigned char head[8];
  while (in.read(reinterpret_cast<char*>(head), sizeof head)) {
    uint64_t size = Le32(head + 4);  // 64 bits: the even padding of 4 GiB must not wrap
    at += sizeof head;
    if (std::memcmp(head, "data", 4) == 0) {
      // plainPcm also guarantees a blockAlign of 1, 2 or 4, so the division below cannot be by
      // zero.
      if (!plainPcm || at + size > fileSize) return std::nullopt;
      return size / blockAlign;
    }
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < sizeof fmt || !in.read(reinterpret_cast<char*>(fmt), sizeof fmt))
        return std::nullopt;
      uint16_t format = Le16(fmt), channels = Le16(fmt + 2), bits = Le16(fmt + 14);
      blockAlign = Le16(fmt + 12);
      // The rate must match exactly, because the caller turns the frame count into seconds at that
      // rate.
      plainPcm = format == 1 && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) &&
                 Le32(fmt + 4) == rate && blockAlign == channels * bits / 8;
      // Sixteen bytes are already read: an 18-byte chunk skips 2 more, and an odd size skips its
      // padding byte too.
      in.seekg(static_cast<std::streamoff>(size - sizeof fmt + (size & 1)), std::ios::cur);
    } else {
      // chunks are padded to even sizes
      in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
    }
    at += size + (size & 1);
  }
  // The chunks ran out, or a skip went past the end, before any data chunk was found.
  return std::nullopt;
}

}  // namespace fw
