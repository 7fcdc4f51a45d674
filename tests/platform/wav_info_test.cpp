// Reading a clip's length from its WAV header: only plain PCM at the rate asked
// for, with its data whole in the file, gives a frame count.
#include "platform/audio/wav_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "test_support/temp_dir.h"
#include "test_support/wav_file.h"

namespace {

TEST(WavInfoTest, OnlyWholePlainPcmAtTheRateGivesFrames) {
  fw::testing::TempDir dir;
  auto path = [&](const char* name) { return dir.path() / name; };
  fw::testing::WriteToneWav(path("tone.wav"), 1.5);
  fw::testing::WriteToneWav(path("slow.wav"), 1.5, 22050);
  std::ofstream(path("text.wav")) << "RIFF not really";
  {
    std::ifstream in(path("tone.wav"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(path("cut.wav"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // A chunk before the data that claims 4 GiB: its size must not wrap to nothing.
    std::string huge = bytes;
    huge.insert(huge.find("data"), std::string("junk\xff\xff\xff\xff", 8));
    std::ofstream(path("huge.wav"), std::ios::binary) << huge;
  }
  struct Case {
    const char* file;
    std::optional<uint64_t> frames;
  } cases[] = {
      {"tone.wav", 66150},
      {"slow.wav", std::nullopt},  // resampled on load: its length is the decoder's to say
      {"text.wav", std::nullopt},
      {"cut.wav", std::nullopt},   // data cut short
      {"huge.wav", std::nullopt},  // a chunk longer than the file
      {"missing.wav", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fw::PcmWavFrames(path(c.file), 44100), c.frames) << c.file;
}

}  // namespace
