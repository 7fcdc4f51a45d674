// The sound manager: per-slot overlap limits with quieter copies, the music state
// machine, the stored mute and music switches, and the single surviving instance.
#include "economy/sound_manager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/trace.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"
#include "test_support/wav_file.h"

namespace {

using nlohmann::json;
using Yarrow::SoundManager;
using State = SoundManager::PlayingState;

// Drives a SoundManager through a headless engine one frame at a time and checks the result in
// four places: its own state, its AudioSource, the stored switches and the trace lines it writes.
// Each test makes an engine first and then calls Launch, which loads the "Sound" scene and stops
// after frame 1, so later frame numbers count from there. Status handlers are plain functions that
// capture nothing, so they report through one static list, which SetUp empties to keep tests
// apart.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}
void OnMute(bool muted) { Events().push_back(muted ? "muted" : "unmuted"); }
void OnMusic(bool on) { Events().push_back(on ? "music on" : "music off"); }

class SoundManagerTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    fw::ComponentRegistry::Global().Add<SoundManager>();
    Events().clear();
    assets_ = dir_.path() / "assets";
    // Effects last 0.5 s, the length the slot-release timing below is worked out from. Music lasts
    // 2 s, so positions up to 0.5 s read back without having wrapped.
    for (const char* name : {"button", "coin", "Wasted"})
      fw::testing::WriteToneWav(assets_ / "audio" / (std::string(name) + ".wav"), 0.5);
    for (const char* name : {"Menu", "Game"})
      fw::testing::WriteToneWav(assets_ / "audio" / (std::string(name) + ".wav"), 2.0);
    // Each entry starts with its own comma because it is appended straight after the
    // "SoundManager" type. The doubled braces are format escapes: "button" gives , "button":
    // {"clip": {"asset": "audio/button.wav"}}.
    std::string slots;
    for (const char* name : {"button", "coin", "Wasted", "Menu", "Game"})
      slots += fmt::format(R"(, "{0}": {{"clip": {{"asset": "audio/{0}.wav"}}}})", name);
    WriteScene("Sound", R"({"name": "Sound", "components": [{"type": "AudioSource"},
                           {"type": "SoundManager")" +
                            slots + "}]}");
    // "Copy" carries a second manager with no slots filled in; "Thing" is there to prove that this
    // scene really loaded.
    WriteScene("Other", R"({"name": "Copy", "components": [{"type": "AudioSource"},
                           {"type": "SoundManager"}]}, {"name": "Thing"})");
  }
  // Starts the sound scene (Awake and Start have run).
  SoundManager& Launch(fw::Engine& e) {
    e.LoadSceneNow("Sound");
    RunTo(e, 1);
    return *SoundManager::Instance();
  }
  // Takes an absolute frame number, not a count: from frame 1, RunTo(e, 21) runs 20 frames. Frame
  // n runs at n/60 s, and a frame already reached runs nothing.
  static void RunTo(fw::Engine& e, int frame) {
    while (e.frameCount() < frame) e.RunFrame((e.frameCount() + 1) / 60.0);
  }
  static fw::AudioSource& Source(SoundManager& m) { return *m.GetComponent<fw::AudioSource>(); }
  std::vector<json> Lines(fw::Engine& e) {
    // Flushed first so that lines written just before the call are in the file when it is read.
    e.trace().Flush();
    return fw::testing::TraceLines(TracePath(), {"sound", "music"});
  }
};

TEST_F(SoundManagerTest, OverlappingCopiesOfASlotAreLimitedAndQuieter) {
  fw::Engine& e = NewEngine();
  SoundManager& m = Launch(e);
  // Eight requests in one frame, seven accepted: the eighth is dropped without a trace line, so
  // eight lines are expected in all, seven for button and one for coin.
  for (int i = 0; i < 8; ++i) m.PlaySound(m.button);
  m.PlaySound(m.coin);  // another slot: neither limited nor quietened by button
  EXPECT_EQ(m.button.simultaneousPlayCount, 7);
  EXPECT_EQ(m.coin.simultaneousPlayCount, 1);

  std::vector<json> want;
  // The nth overlapping copy plays at 1/n: 1, 0.5, 0.333 and so on down to 1/7.
  for (int n = 1; n <= 7; ++n)
    want.push_back(
        {{"kind", "sound"}, {"slot", "button"}, {"volume", 1.0f / n}, {"action", "play"}});
  want.push_back({{"kind", "sound"}, {"slot", "coin"}, {"volume", 1}, {"action", "play"}});
  std::vector<json> got = Lines(e);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i]["slot"], want[i]["slot"]);
    // Both sides are read back as float, so the integer 1 and the fractions compare in the
    // precision the volume was computed in.
    EXPECT_EQ(got[i]["volume"].get<float>(), want[i]["volume"].get<float>()) << i;
  }

  // Released after 0.7 x 0.5 s of game time, long before the clip ends.
  RunTo(e, 21);
  EXPECT_EQ(m.button.simultaneousPlayCount, 7);
  // The sounds began at frame 1 and 0.35 s is 21 frames, so the release falls due at frame 22.
  // Checking at 21 and 23 keeps rounding on that boundary from deciding the result.
  RunTo(e, 23);
  EXPECT_EQ(m.button.simultaneousPlayCount, 0);
  EXPECT_EQ(m.coin.simultaneousPlayCount, 0);
  m.PlaySound(m.button);
  EXPECT_EQ(Lines(e).back()["volume"], 1);
}

TEST_F(SoundManagerTest, MusicStateMachineAppliesOnlyTransitionsThatMakeSense) {
  fw::Engine& e = NewEngine();
  SoundManager& m = Launch(e);  // fresh install: not muted, music on
  // The steps run in order on one manager, each starting from the state the one before left, so
  // inserting or moving a step changes what the later ones test.
  struct Step {
    const char* op;
    State state;
    const char* action;  // the music line it writes, or ""
  } steps[] = {
      {"pause", State::Stopped, ""},     {"resume", State::Stopped, ""},
      {"play", State::Playing, "play"},  {"resume", State::Playing, ""},
      {"pause", State::Paused, "pause"}, {"pause", State::Paused, ""},
      {"play", State::Playing, "play"},  // restarts from the beginning, even from Paused
      {"pause", State::Paused, "pause"}, {"resume", State::Playing, "resume"},
      {"stop", State::Stopped, "stop"},  {"stop", State::Stopped, "stop"},  // always
      {"resume", State::Stopped, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.op);
    // Counted anew for each step, so that a transition must add exactly one line and an ignored
    // call none.
    size_t before = Lines(e).size();
    std::string op = s.op;
    if (op == "play") m.PlayMusic(m.Menu);
    if (op == "pause") m.PauseMusic();
    if (op == "resume") m.ResumeMusic();
    if (op == "stop") m.StopMusic();
    EXPECT_EQ(m.musicState(), s.state);
    EXPECT_EQ(Source(m).isPlaying(), s.state == State::Playing);
    std::vector<json> lines = Lines(e);
    if (*s.action) {
      ASSERT_EQ(lines.size(), before + 1);
      EXPECT_EQ(lines.back(),
                (json{{"kind", "music"}, {"clip", "audio/Menu.wav"}, {"action", s.action}}));
    } else {
      EXPECT_EQ(lines.size(), before);
    }
  }
  m.PlayMusic(m.Game);
  EXPECT_TRUE(Source(m).loop);
  EXPECT_EQ(Source(m).clip, m.Game.clip);
}

TEST_F(SoundManagerTest, MusicSwitchedOffBeforeLaunchStartsNothingUntilTheNextPlay) {
  fw::Engine& e = NewEngine();
  // Written before Launch, so the manager already finds the music switched off when it starts.
  fw::Prefs::SetInt("MusicPreference", 0);
  SoundManager& m = Launch(e);
  SoundManager::MusicStatusChanged().Add(&OnMusic);
  EXPECT_TRUE(m.IsMusicOff());
  m.PlayMusic(m.Menu);
  EXPECT_EQ(m.musicState(), State::Stopped);
  m.ToggleMusic();  // on again, but nothing was paused: nothing starts
  EXPECT_EQ(fw::Prefs::GetInt("MusicPreference", -1), 1);
  EXPECT_EQ(m.musicState(), State::Stopped);
  EXPECT_TRUE(Lines(e).empty());
  m.PlayMusic(m.Game);  // the next scene's music
  EXPECT_EQ(m.musicState(), State::Playing);
  EXPECT_EQ(Lines(e).back()["clip"], "audio/Game.wav");
  // Only the toggle raises a notice; neither the refused PlayMusic nor the accepted one does.
  EXPECT_EQ(Events(), std::vector<std::string>{"music on"});
}

TEST_F(SoundManagerTest, MusicSwitchPausesAndResumesAtTheSamePosition) {
  fw::Engine& e = NewEngine();
  SoundManager& m = Launch(e);
  SoundManager::MusicStatusChanged().Add(&OnMusic);
  m.PlayMusic(m.Menu);
  // Music started after frame 1, so frame 31 is 30 frames, or 0.5 s, into it.
  RunTo(e, 31);
  m.ToggleMusic();
  EXPECT_EQ(fw::Prefs::GetInt("MusicPreference", -1), 0);
  EXPECT_EQ(m.musicState(), State::Paused);
  float at = Source(m).time();
  EXPECT_NEAR(at, 0.5f, 1e-4);
  m.PlayMusic(m.Game);  // switched off: the paused music stays paused
  // Almost a second of further frames: a source that was merely silent would have moved on from
  // the saved position.
  RunTo(e, 90);
  EXPECT_EQ(Source(m).clip, m.Menu.clip);
  EXPECT_EQ(Source(m).time(), at);
  m.ToggleMusic();
  EXPECT_EQ(fw::Prefs::GetInt("MusicPreference", -1), 1);
  EXPECT_EQ(m.musicState(), State::Playing);
  EXPECT_TRUE(Source(m).isPlaying());
  // Exact equality holds because no frame has run since the music resumed.
  EXPECT_EQ(Source(m).time(), at);
  EXPECT_EQ(Events(), (std::vector<std::string>{"music off", "music on"}));
}

TEST_F(SoundManagerTest, MuteSilencesEverythingAndIsStoredAcrossLaunches) {
  {
    fw::Engine& e = NewEngine();
    SoundManager& m = Launch(e);
    SoundManager::MuteStatusChanged().Add(&OnMute);
    EXPECT_FALSE(Source(m).mute());
    m.PlayMusic(m.Menu);
    m.ToggleMute();
    EXPECT_TRUE(m.IsMuted());
    EXPECT_TRUE(Source(m).mute());
    RunTo(e, 13);  // the music runs on, silently
    EXPECT_EQ(m.musicState(), State::Playing);
    // From frame 1 to frame 13 is 12 frames, or 0.2 s.
    EXPECT_NEAR(Source(m).time(), 0.2f, 1e-4);
    m.PlaySound(m.button);  // effects still play (silently) and count
    EXPECT_EQ(m.button.simultaneousPlayCount, 1);
    EXPECT_EQ(Lines(e).back()["slot"], "button");
    m.ToggleMute();
    EXPECT_FALSE(Source(m).mute());
    // Leaves the switch muted, which is the stored value the second launch below depends on.
    m.ToggleMute();
    EXPECT_EQ(Events(), (std::vector<std::string>{"muted", "unmuted", "muted"}));
  }
  fw::Engine& e = NewEngine();
  SoundManager& m = Launch(e);  // the stored switch is applied when the manager starts
  EXPECT_TRUE(Source(m).mute());
  m.SetMute(false);  // the source only; the stored switch stays
  EXPECT_FALSE(Source(m).mute());
  EXPECT_TRUE(m.IsMuted());
}

TEST_F(SoundManagerTest, StoppedMusicLeavesTheCrashEffectAudible) {
  fw::Engine& e = NewEngine();
  SoundManager& m = Launch(e);
  m.PlayMusic(m.Game);
  RunTo(e, 10);
  m.StopMusic();
  m.PlaySound(m.Wasted);
  EXPECT_FALSE(Source(m).isPlaying());
  std::vector<json> lines = Lines(e);
  // Play, stop and the effect, one line each; the size is asserted because the checks below index
  // into the list.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], (json{{"kind", "music"}, {"clip", "audio/Game.wav"}, {"action", "stop"}}));
  EXPECT_EQ(lines[2],
            (json{{"kind", "sound"}, {"slot", "Wasted"}, {"volume", 1}, {"action", "play"}}));
}

TEST_F(SoundManagerTest, OneInstanceSurvivesScenesAndCopiesRemoveThemselves) {
  fw::Engine& e = NewEngine();
  // Using the empty handle throws instead of crashing.
  EXPECT_THROW(SoundManager::Instance()->StopMusic(), fw::SceneError);  // none yet
  SoundManager& first = Launch(e);
  first.PlayMusic(first.Menu);
  // The change is only requested here and happens while the next frames run, unlike LoadSceneNow
  // in Launch.
  e.LoadScene("Other");
  RunTo(e, 3);
  EXPECT_EQ(SoundManager::Instance().get(), &first);
  // The copy takes its whole game object with it, while "Sound" outlives the scene it came from.
  EXPECT_EQ(e.Find("Copy"), nullptr);
  EXPECT_NE(e.Find("Thing"), nullptr);
  EXPECT_NE(e.Find("Sound"), nullptr);
  EXPECT_TRUE(Source(first).isPlaying());  // the music goes on across the change

  // Once destroyed, the next manager created takes its place.
  e.Destroy(first.gameObject());
  RunTo(e, 4);
  EXPECT_FALSE(SoundManager::Instance());
  e.LoadScene("Other");
  RunTo(e, 5);
  // The same "Copy" that removed itself earlier now stays, because no manager existed when it was
  // created.
  ASSERT_TRUE(SoundManager::Instance());
  EXPECT_EQ(&SoundManager::Instance()->gameObject(), e.Find("Copy"));
}

}  // namespace
