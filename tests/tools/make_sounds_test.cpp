// The build-time sound synthesiser: it writes the clips its list names, the same
// bytes on every run, each decoding through the audio layer with a length that
// suits its use; a list and recipes that disagree stop the build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/engine.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

int RunMakeSounds(const std::string& args) {
  int status = std::system((std::string(FW_MAKE_SOUNDS) + " " + args + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Listed {
  std::string name;
  float minSeconds, maxSeconds;
};

// The build's list of clips: a name and the bounds of its length a line.
std::vector<Listed> SoundList() {
  std::vector<Listed> clips;
  std::ifstream in(FW_SOUND_LIST);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Listed c;
    EXPECT_TRUE(words >> c.name >> c.minSeconds >> c.maxSeconds) << line;
    clips.push_back(c);
  }
  return clips;
}

TEST(MakeSoundsTest, WritesTheListedClipsTheSameAndDecodableOnEveryRun) {
  const std::vector<Listed> clips = SoundList();
  ASSERT_FALSE(clips.empty());
  fw::testing::TempDir a, b;
  ASSERT_EQ(RunMakeSounds(std::string(FW_SOUND_LIST) + " " + (a.path() / "audio").string()), 0);
  ASSERT_EQ(RunMakeSounds(std::string(FW_SOUND_LIST) + " " + (b.path() / "audio").string()), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(a.path() / "audio"), {}),
            static_cast<std::ptrdiff_t>(clips.size()));

  fw::EngineConfig config;
  config.assets = a.path();
  config.dataDir = a.path() / "data";
  fw::Engine e(config);
  for (const Listed& c : clips) {
    SCOPED_TRACE(c.name);
    std::string path = "audio/" + c.name + ".wav";
    EXPECT_EQ(Bytes(a.path() / path), Bytes(b.path() / path));
    float length = e.audio().LoadClip(a.path() / path, path)->length();
    EXPECT_GE(length, c.minSeconds);
    EXPECT_LE(length, c.maxSeconds);
  }
}

TEST(MakeSoundsTest, AListThatDisagreesWithTheRecipesIsAnError) {
  fw::testing::TempDir dir;
  std::string full = Bytes(FW_SOUND_LIST);
  struct Case {
    const char* what;
    std::string list;  // empty: no such file
    int status;
  } cases[] = {
      {"a clip without a recipe", full + "humming 1 2\n", 1},
      {"a recipe the list leaves out", "# nothing\nbutton 0.02 0.2\n", 1},
      {"no list", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path list = dir.path() / "sounds.txt";
    fs::remove(list);
    if (!c.list.empty()) std::ofstream(list) << c.list;
    EXPECT_EQ(RunMakeSounds(list.string() + " " + (dir.path() / "audio").string()), c.status);
  }
  EXPECT_EQ(RunMakeSounds(""), 2);  // usage
}

}  // namespace
