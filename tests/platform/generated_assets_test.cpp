// Asset references find what the build makes (the generated assets) after the
// assets folder: a file of the assets folder wins, and a path that leaves the
// folder stays an error whatever the generated folder holds.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/errors.h"
#include "test_support/engine_lab.h"
#include "test_support/wav_file.h"

namespace {

class GeneratedAssetsTest : public fw::testing::EngineLab {
 protected:
  std::filesystem::path Assets() const { return dir_.path() / "assets"; }
  std::filesystem::path Generated() const { return dir_.path() / "generated"; }
};

TEST_F(GeneratedAssetsTest, AssetsFolderFirstThenTheGeneratedOne) {
  fw::testing::WriteToneWav(Assets() / "audio/both.wav", 0.5);
  fw::testing::WriteToneWav(Generated() / "audio/both.wav", 1.0);
  fw::testing::WriteToneWav(Generated() / "audio/made.wav", 0.25);
  fw::EngineConfig config = Config();
  config.generatedAssets = Generated();
  fw::Engine e(config);

  struct Case {
    const char* asset;
    std::filesystem::path file;
  } cases[] = {
      {"audio/both.wav", Assets() / "audio/both.wav"},
      {"audio/made.wav", Generated() / "audio/made.wav"},
      // Missing from both: the assets folder's path, which the error names.
      {"audio/none.wav", Assets() / "audio/none.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(e.AssetPath(c.asset), c.file) << c.asset;
  EXPECT_THROW(e.AssetPath("../generated/audio/made.wav"), fw::DataError);

  // A scene's clip fields take the same way.
  WriteScene("S", R"(
    {"name": "Both", "components": [{"type": "AudioSource", "clip": {"asset": "audio/both.wav"}}]},
    {"name": "Made", "components": [{"type": "AudioSource", "clip": {"asset": "audio/made.wav"}}]})");
  e.LoadSceneNow("S");
  auto clip = [&](const char* object) {
    return e.Find(object)->GetComponent<fw::AudioSource>()->clip;
  };
  ASSERT_TRUE(clip("Both"));
  ASSERT_TRUE(clip("Made"));
  EXPECT_FLOAT_EQ(clip("Both")->length(), 0.5f);
  EXPECT_FLOAT_EQ(clip("Made")->length(), 0.25f);
  EXPECT_EQ(clip("Made")->name(), "audio/made.wav");
}

}  // namespace
