// The build-time sound synthesiser: the same bytes on every run, and every clip
// decodes through the audio layer with a length that suits its use.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/audio_system.h"
#include "platform/engine.h"
#include "test_support/temp_dir.h"

namespace {

int RunMakeSounds(const std::string& args) {
  int status = std::system((std::string(FW_MAKE_SOUNDS) + " " + args + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MakeSoundsTest, WritesTheSameDecodableClipsOnEveryRun) {
  fw::testing::TempDir a, b;
  ASSERT_EQ(RunMakeSounds((a.path() / "audio").string()), 0);
  ASSERT_EQ(RunMakeSounds((b.path() / "audio").string()), 0);
  EXPECT_EQ(RunMakeSounds(""), 2);  // usage

  fw::EngineConfig config;
  config.assets = a.path();
  config.dataDir = a.path() / "data";
  fw::Engine e(config);
  struct Clip {
    const char* name;
    float minSeconds, maxSeconds;
  } clips[] = {
      // The sound manager's effect slots, then the pickup and shop effects.
      {"button", 0.02f, 0.2f},
      {"coin", 0.1f, 1},
      {"Die", 0.1f, 1},
      {"Finish", 0.3f, 1.5f},
      {"Touch", 0.1f, 1},
      {"Wasted", 0.5f, 2},
      {"star", 0.1f, 1},
      {"unlock", 0.2f, 1.5f},
      // The figure's squat, take-off, tuck and landing: short enough not to pile up.
      {"squat", 0.05f, 0.4f},
      {"takeoff", 0.1f, 0.6f},
      {"tuck", 0.05f, 0.4f},
      {"land", 0.1f, 0.6f},
      // Music loops.
      {"Menu", 3, 10},
      {"Game", 3, 10},
      {"GameWin", 3, 10},
      {"Shop", 3, 10},
      {"GameOVer", 3, 10},
  };
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.name);
    std::string path = "audio/" + std::string(c.name) + ".wav";
    EXPECT_EQ(Bytes(a.path() / path), Bytes(b.path() / path));
    float length = e.audio().LoadClip(a.path() / path, path)->length();
    EXPECT_GE(length, c.minSeconds);
    EXPECT_LE(length, c.maxSeconds);
  }
}

}  // namespace
