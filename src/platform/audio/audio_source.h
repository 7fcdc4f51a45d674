// Audio sources (one clip played, paused and stopped, plus overlapping one-shots),
// free-standing one-shots at a point, and the listener's global pause.
//
// A source's state is measured on the audio clock (real time, standing still
// while the listener is paused), never read back from the mixer: a non-looping
// clip stops playing once its length has passed. Every play, pause, resume and
// stop is a trace line: `music` (`clip`, `action`) for a music source, else
// `sound` (`slot` or `clip`, `volume`, `action`). Main thread only.
#pragma once

#include <string_view>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/component.h"
#include "platform/math.h"

namespace fw {

class AudioSource : public Component {
  FW_COMPONENT(AudioSource)
 public:
  static void Describe(TypeBuilder<AudioSource>& t);

  AudioClipRef clip;
  bool loop = false;
  bool playOnAwake = false;
  // Its clip is the music: traced as `music` lines (the sound manager sets it).
  bool music = false;

  float volume() const { return volume_; }
  void SetVolume(float volume);  // 0..1; applies to what is sounding too
  bool mute() const { return mute_; }
  void SetMute(bool mute);  // silences the clip and the one-shots, which go on playing

  // Starts `clip` from the beginning, replacing what the source played before.
  void Play();
  // Pause and resume keep the position; they act on the clip only, not the one-shots.
  void Pause();
  void UnPause();
  void Stop();
  bool isPlaying() const;
  float time() const;  // play position in the clip, seconds

  // Plays `clip` once over whatever sounds, at volume() x volumeScale. `slot`
  // names it in the trace (the sound manager's slot); empty: the clip's name.
  // A missing clip plays nothing.
  void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1, std::string_view slot = {});
  // A one-shot of its own, belonging to no source: no source's mute or end cuts it.
  // Rendering is not positional; the point is accepted for the callers' sake.
  static void PlayClipAtPoint(const AudioClipRef& clip, Vec3 position, float volume = 1);

  void Awake() override;
  void OnDestroy() override;

 private:
  enum class State { Stopped, Playing, Paused };

  double Position() const;
  bool Ended() const;
  float Gain() const { return mute_ ? 0 : volume_; }
  void TraceClip(std::string_view action) const;

  float volume_ = 1;
  bool mute_ = false;
  State state_ = State::Stopped;
  AudioClipRef playing_;  // the clip of the last Play
  bool looping_ = false;
  double elapsed_ = 0;   // position when the current run began
  double runStart_ = 0;  // audio clock at the start of the current run
  VoiceId voice_ = 0;
};

// Pauses every sound of the engine (adverts freeze the game this way); new sounds
// started meanwhile wait too. Sources' own pauses are kept across it.
class AudioListener {
 public:
  static bool pause();
  static void SetPause(bool paused);
};

}  // namespace fw
