// The audio layer: what plays shows in the trace and in the source's state on the
// engine's clocks; pause, resume, stop, mute, one-shot volumes, the listener pause,
// clip fields, a missing device, and what the mixer renders.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/trace.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"
#include "test_support/wav_file.h"

namespace {

using nlohmann::json;

class AudioTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    assets_ = dir_.path() / "assets";
    fw::testing::WriteToneWav(assets_ / "audio/tone.wav", 0.5);
    fw::testing::WriteToneWav(assets_ / "audio/long.wav", 2.0);
  }
  fw::AudioClipRef Clip(fw::Engine& e, const std::string& path) {
    return e.audio().LoadClip(assets_ / path, path);
  }
  fw::AudioSource& Source(fw::Engine& e, const std::string& clipPath) {
    auto* s = e.CreateObject("Speaker").AddComponent<fw::AudioSource>();
    s->clip = Clip(e, clipPath);
    return *s;
  }
  static void RunTo(fw::Engine& e, int frame) {
    while (e.frameCount() < frame) e.RunFrame((e.frameCount() + 1) / 60.0);
  }
  // The trace's `sound` and `music` lines so far.
  std::vector<json> AudioLines(fw::Engine& e) {
    e.trace().Flush();
    return fw::testing::TraceLines(TracePath(), {"sound", "music"});
  }
};

TEST_F(AudioTest, PlayPauseResumeAndStopFollowTheRealClock) {
  fw::Engine& e = NewEngine();
  RunTo(e, 1);
  fw::AudioSource& s = Source(e, "audio/tone.wav");
  EXPECT_FLOAT_EQ(s.clip->length(), 0.5f);
  s.Play();
  EXPECT_TRUE(s.isPlaying());

  // Half speed does not slow the clip: it plays in real time.
  e.SetTimeScale(0.5f);
  RunTo(e, 13);  // 0.2 s after the start
  EXPECT_NEAR(s.time(), 0.2f, 1e-4);
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  RunTo(e, 61);  // a paused clip neither advances nor ends
  EXPECT_NEAR(s.time(), 0.2f, 1e-4);
  s.UnPause();
  RunTo(e, 73);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.4f, 1e-4);
  RunTo(e, 80);  // past 0.5 s of playing: the clip is over
  EXPECT_FALSE(s.isPlaying());

  s.Play();
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0);

  json clip = "audio/tone.wav";
  std::vector<json> want;
  for (const char* action : {"play", "pause", "resume", "play", "stop"})
    want.push_back({{"kind", "sound"}, {"clip", clip}, {"volume", 1}, {"action", action}});
  EXPECT_EQ(AudioLines(e), want);
}

TEST_F(AudioTest, LoopingClipWrapsAndMusicSourcesTraceMusicLines) {
  fw::Engine& e = NewEngine();
  fw::AudioSource& s = Source(e, "audio/tone.wav");
  s.loop = true;
  s.music = true;
  s.Play();
  RunTo(e, 80);  // 1.333 s: two and a bit loops
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 80 / 60.0 - 1.0, 1e-4);
  s.Pause();
  s.Stop();
  std::vector<json> want;
  for (const char* action : {"play", "pause", "stop"})
    want.push_back({{"kind", "music"}, {"clip", "audio/tone.wav"}, {"action", action}});
  EXPECT_EQ(AudioLines(e), want);
}

TEST_F(AudioTest, OneShotsTraceTheirSlotOrClipAndTheHeardVolume) {
  fw::Engine& e = NewEngine();
  fw::AudioSource& s = Source(e, "audio/long.wav");
  fw::AudioClipRef tone = Clip(e, "audio/tone.wav");
  s.SetVolume(0.5f);
  s.PlayOneShot(tone, 0.5f, "button");
  s.PlayOneShot(tone);
  s.PlayOneShot(nullptr, 1, "coin");  // nothing to play, nothing traced
  s.SetMute(true);                    // silent, but still played and traced
  s.PlayOneShot(tone, 1, "coin");
  fw::AudioSource::PlayClipAtPoint(tone, {1, 2, 3}, 0.8f);
  // One-shots leave the source's own clip alone.
  EXPECT_FALSE(s.isPlaying());

  std::vector<json> want = {
      {{"kind", "sound"}, {"slot", "button"}, {"volume", 0.25}, {"action", "play"}},
      {{"kind", "sound"}, {"clip", "audio/tone.wav"}, {"volume", 0.5}, {"action", "play"}},
      {{"kind", "sound"}, {"slot", "coin"}, {"volume", 0.5}, {"action", "play"}},
      {{"kind", "sound"}, {"clip", "audio/tone.wav"}, {"volume", 0.8}, {"action", "play"}},
  };
  EXPECT_EQ(AudioLines(e), want);
}

TEST_F(AudioTest, ListenerPauseFreezesEverySourceAndKeepsTheirOwnPauses) {
  fw::Engine& e = NewEngine();
  fw::AudioSource& a = Source(e, "audio/long.wav");
  fw::AudioSource& b = Source(e, "audio/long.wav");
  a.Play();
  b.Play();
  RunTo(e, 6);
  b.Pause();
  fw::AudioListener::SetPause(true);
  fw::AudioListener::SetPause(true);  // no change, no line
  EXPECT_TRUE(fw::AudioListener::pause());
  RunTo(e, 60);
  EXPECT_NEAR(a.time(), 0.1f, 1e-4);
  fw::AudioSource& c = Source(e, "audio/long.wav");
  c.Play();  // started while paused: waits too
  RunTo(e, 66);
  EXPECT_EQ(c.time(), 0);
  fw::AudioListener::SetPause(false);
  RunTo(e, 72);
  EXPECT_NEAR(a.time(), 0.2f, 1e-4);
  EXPECT_NEAR(c.time(), 0.1f, 1e-4);
  EXPECT_FALSE(b.isPlaying());
  EXPECT_NEAR(b.time(), 0.1f, 1e-4);

  std::vector<std::string> actions;
  for (const json& j : AudioLines(e)) actions.push_back(j["action"]);
  EXPECT_EQ(actions,
            (std::vector<std::string>{"play", "play", "pause", "pause-all", "play", "resume-all"}));
}

TEST_F(AudioTest, ClipFieldsLoadFromScenesAndBrokenClipsStaySilent) {
  std::filesystem::create_directories(assets_ / "scenes");
  std::ofstream(assets_ / "audio/broken.wav") << "RIFF not really";
  auto scene = [&](const std::string& clip) {
    std::ofstream(assets_ / "scenes/S.json")
        << R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", "clip": )"
        << clip << R"(, "loop": true, "volume": 0.25, "mute": true}]}]})";
  };
  {
    fw::Engine& e = NewEngine();
    scene(R"({"asset": "audio/tone.wav"})");
    e.LoadSceneNow("S");
    auto* s = e.Find("Speaker")->GetComponent<fw::AudioSource>();
    ASSERT_TRUE(s->clip);
    EXPECT_EQ(s->clip->name(), "audio/tone.wav");
    EXPECT_EQ(s->clip, Clip(e, "audio/tone.wav"));  // decoded once per engine
    EXPECT_TRUE(s->loop);
    EXPECT_FLOAT_EQ(s->volume(), 0.25f);
    EXPECT_TRUE(s->mute());
  }
  // One missing sound must not keep the game from starting: one error naming
  // file, object and field, and the field stays empty. A path out of the
  // assets folder is still a broken file.
  struct Case {
    const char* clip;
    const char* message;
    bool fatal;
  } cases[] = {
      {R"({"asset": "audio/missing.wav"})", "not found", false},
      {R"({"asset": "audio/broken.wav"})", "cannot be decoded", false},
      {R"({"asset": "../tone.wav"})", "leaves the assets folder", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    scene(c.clip);
    fw::Engine& e = NewEngine();
    if (c.fatal) {
      try {
        e.LoadSceneNow("S");
        ADD_FAILURE() << "loaded";
      } catch (const fw::DataError& err) {
        EXPECT_EQ(err.field(), "AudioSource.clip");
        EXPECT_EQ(err.objectPath(), "Speaker");
        EXPECT_NE(err.message().find(c.message), std::string::npos) << err.message();
      }
      continue;
    }
    ::testing::internal::CaptureStderr();
    e.LoadSceneNow("S");
    ::testing::internal::GetCapturedStderr();
    auto* s = e.Find("Speaker")->GetComponent<fw::AudioSource>();
    EXPECT_FALSE(s->clip);
    s->Play();  // silent, no error
    e.trace().Flush();
    std::vector<std::string> errors;
    for (const json& j : fw::testing::TraceLines(TracePath(), {"log", "error"}))
      if (j["kind"] == "error" || j["level"] == "error") errors.push_back(j["message"]);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("S.json: Speaker: AudioSource.clip: "), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
}

// A decoding is shared by the engines of one process only while its file is unchanged.
TEST_F(AudioTest, AClipRewrittenBetweenEnginesIsDecodedAnew) {
  // Under a second each, so every length comes from a decoding, not a header.
  for (double seconds : {0.5, 0.75, 0.5}) {
    fw::testing::WriteToneWav(assets_ / "audio/tone.wav", seconds);
    fw::Engine e(Config());
    EXPECT_FLOAT_EQ(Clip(e, "audio/tone.wav")->length(), static_cast<float>(seconds));
  }
}

TEST_F(AudioTest, MissingDeviceIsOneWarningAndSoundStillWorks) {
  const char* driverWas = getenv("SDL_AUDIODRIVER");
  std::string driver = driverWas ? driverWas : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  bool logWasOn = fw::Log::enabled();
  fw::Log::SetEnabled(true);
  {
    fw::Engine& e = NewEngine();
    fw::AudioSource& s = Source(e, "audio/tone.wav");
    Clip(e, "audio/long.wav");
    EXPECT_FLOAT_EQ(s.clip->length(), 0.5f);
    s.Play();
    RunTo(e, 6);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(AudioLines(e).size(), 1u);

    int warnings = 0;
    for (const json& j : fw::testing::TraceLines(TracePath(), {"log"})) {
      if (j["level"] != "warning") continue;
      ++warnings;
      EXPECT_NE(j["message"].get<std::string>().find("No audio device"), std::string::npos);
    }
    EXPECT_EQ(warnings, 1);
    engine_.reset();  // the engine without a device ends before the driver is restored
  }
  fw::Log::SetEnabled(logWasOn);
  if (driverWas) {
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

// What the mixer renders, seen through its post-mix hook. The mixer runs on its
// own thread, so this waits (bounded) for it to mix a few more buffers.
class Heard {
 public:
  static void Hook(void* self, Uint8* stream, int len) {
    auto* h = static_cast<Heard*>(self);
    bool loud = false;
    const auto* samples = reinterpret_cast<const Sint16*>(stream);
    for (int i = 0; i < len / 2; ++i) loud = loud || samples[i] > 1000 || samples[i] < -1000;
    std::lock_guard lock(h->mutex_);
    ++h->buffers_;
    h->lastLoud_ = loud;
    h->changed_.notify_all();
  }
  // Whether the last of the next three buffers had sound in it.
  bool NextIsLoud() {
    std::unique_lock lock(mutex_);
    int until = buffers_ + 3;
    bool done = changed_.wait_for(lock, std::chrono::seconds(5), [&] { return buffers_ >= until; });
    EXPECT_TRUE(done) << "the mixer stopped mixing";
    return lastLoud_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int buffers_ = 0;
  bool lastLoud_ = false;
};

TEST_F(AudioTest, TheMixerIsSilentWhilePausedOrMuted) {
  fw::Engine& e = NewEngine();
  fw::AudioSource& s = Source(e, "audio/long.wav");
  s.loop = true;
  Heard heard;
  Mix_SetPostMix(&Heard::Hook, &heard);
  EXPECT_FALSE(heard.NextIsLoud());
  s.Play();
  EXPECT_TRUE(heard.NextIsLoud());
  fw::AudioListener::SetPause(true);
  EXPECT_FALSE(heard.NextIsLoud());
  fw::AudioListener::SetPause(false);
  EXPECT_TRUE(heard.NextIsLoud());
  s.SetMute(true);
  EXPECT_FALSE(heard.NextIsLoud());
  s.SetMute(false);
  s.Pause();
  EXPECT_FALSE(heard.NextIsLoud());
  s.UnPause();
  EXPECT_TRUE(heard.NextIsLoud());
  s.Stop();
  EXPECT_FALSE(heard.NextIsLoud());
  Mix_SetPostMix(nullptr, nullptr);
}

}  // namespace
