// Writes small 16-bit mono WAV files for audio tests: a sine tone of a given length.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fw::testing {

// Builds the whole file in memory, a 44-byte header and then one little-endian sample per frame of
// a 440 Hz sine, and writes it at the end.
inline void WriteToneWav(const std::filesystem::path& file, double seconds, int rate = 44100,
                         double amplitude = 0.5) {
  auto le = [](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  uint32_t frames = static_cast<uint32_t>(std::lround(seconds * rate));
  std::string out = "RIFF";
  // RIFF counts the bytes after this field: 0.5 s at 44100 gives 22050 frames, so 36 + 44100 =
  // 44136.
  le(out, 36 + frames * 2, 4);
  out += "WAVEfmt ";
  le(out, 16, 4);
  le(out, 1, 2);  // PCM
  le(out, 1, 2);  // mono
  le(out, static_cast<uint32_t>(rate), 4);
  le(out, static_cast<uint32_t>(rate) * 2, 4);
  le(out, 2, 2);
  le(out, 16, 2);
  out += "data";
  le(out, frames * 2, 4);
  for (uint32_t n = 0; n < frames; ++n) {
    double v = amplitude * std::sin(2 * 3.14159265358979 * 440.0 * n / rate);
    // Amplitudes up to 1 stay within 16 bits; the unsigned cast keeps the bit pattern of negative
    // samples.
    le(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
  }
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << out;
}

}  // namespace fw::testing
