// Audio sources and the listener pause: state on the audio clock, rendering
// through the engine's audio system, one trace line per call.
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/trace.h"

namespace fw {

namespace {

AudioSystem& Audio() { return Engine::Current().audio(); }

Json ClipName(const AudioClipRef& clip) { return clip ? Json(clip->name()) : Json(nullptr); }

// Lines are built only for a trace that is written: in play, sounds start often.
bool Tracing() { return Engine::Current().trace().enabled(); }

// The ordered JSON type keeps the keys as inserted: name, volume, action.
void TraceSound(std::string_view nameKey, const Json& name, float volume, std::string_view action) {
  nlohmann::ordered_json fields;
  fields[std::string(nameKey)] = name;
  fields["volume"] = FieldTraits<float>::Show(volume);
  fields["action"] = action;
  Engine::Current().trace().Write("sound", fields);
}

}  // namespace

// Volume and mute are bound to the private fields, so loading a scene does not go through
// SetVolume; the limits hold volume to 0..1 in place of its clamp. `music` is not described and is
// set from code.
void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("loop", &AudioSource::loop)
      .Field("volume", &AudioSource::volume_, Limits::Between(0, 1))
      .Field("mute", &AudioSource::mute_)
      .Field("playOnAwake", &AudioSource::playOnAwake);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

// Halts by owner, not by voice_, because the ids of one-shots are not kept.
void AudioSource::OnDestroy() { Audio().HaltAll(this); }

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  // Gain() is 0 while muted, so a volume set then is remembered but stays unheard until
  // SetMute(false).
  Audio().SetGain(this, Gain());
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  Audio().SetGain(this, Gain());
}

double AudioSource::Position() const {
  // elapsed_ holds the finished runs and the clock difference adds the current one. With 2 s
  // played before a pause, resumed at clock 10 and read at 13, the position is 2 + 3 = 5.
  return elapsed_ + (state_ == State::Playing ? Audio().Clock() - runStart_ : 0);
}

bool AudioSource::Ended() const {
  // playing_ is set whenever the state is not Stopped, since Play enters Playing only with a clip.
  // A clip that runs out leaves state_ at Playing, so callers must test Ended() as well.
  return state_ != State::Stopped && !looping_ && Position() >= playing_->length();
}

bool AudioSource::isPlaying() const { return state_ == State::Playing && !Ended(); }

float AudioSource::time() const {
  if (state_ == State::Stopped || Ended()) return 0;
  double length = playing_->length();
  double p = Position();
  // A looping position grows without end and is folded back: 10 s into a 4 s loop gives 2. The
  // length test avoids fmod by zero, which is NaN.
  return static_cast<float>(looping_ && length > 0 ? std::fmod(p, length) : p);
}

void AudioSource::Play() {
  AudioSystem& audio = Audio();
  audio.Halt(voice_);
  voice_ = 0;
  // The clip and loop flag are copied, so changing the public fields later has no effect on the
  // running sound until the next Play.
  playing_ = clip;
  looping_ = loop;
  elapsed_ = 0;
  runStart_ = audio.Clock();
  state_ = clip ? State::Playing : State::Stopped;
  if (clip)
    voice_ = audio.Start(*clip, loop, this, Gain(), 1, music ? mix::Bus::Music : mix::Bus::Effects);
  TraceClip("play");
}

void AudioSource::Pause() {
  // A clip that has run out is not paused, so UnPause cannot revive it; the call is still traced.
  if (state_ == State::Playing && !Ended()) {
    // Must come before the state changes, as Position() adds the current run only while Playing.
    elapsed_ = Position();
    state_ = State::Paused;
    Audio().Hold(voice_, true);
  }
  TraceClip("pause");
}

void AudioSource::UnPause() {
  if (state_ == State::Paused) {
    // A new run starts at the present clock, which leaves the paused time out of the position.
    runStart_ = Audio().Clock();
    state_ = State::Playing;
    Audio().Hold(voice_, false);
  }
  TraceClip("resume");
}

void AudioSource::Stop() {
  Audio().Halt(voice_);
  voice_ = 0;
  // playing_ is kept, so the trace line below can still name the stopped clip.
  state_ = State::Stopped;
  elapsed_ = 0;
  TraceClip("stop");
}

void AudioSource::TraceClip(std::string_view action) const {
  if (!Tracing()) return;
  if (!music) {
    TraceSound("clip", ClipName(playing_), volume_, action);
    return;
  }
  nlohmann::ordered_json fields;
  fields["clip"] = ClipName(playing_);
  fields["action"] = action;
  Engine::Current().trace().Write("music", fields);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale,
                              std::string_view slot) {
  if (!oneShot) return;
  // The returned voice id is not stored, which is why Pause, Stop and a new Play leave one-shots
  // alone. The scale is passed apart from the gain, so SetGain can later change the gain alone.
  Audio().Start(*oneShot, false, this, Gain(), volumeScale);
  // The trace uses volume_, not Gain(), so a muted source still reports its set volume: 0.5 with a
  // scale of 0.5 gives 0.25.
  float volume = volume_ * volumeScale;
  if (!Tracing()) return;
  if (slot.empty()) {
    TraceSound("clip", oneShot->name(), volume, "play");
  } else {
    TraceSound("slot", std::string(slot), volume, "play");
  }
}

void AudioSource::PlayClipAtPoint(const AudioClipRef& clip, Vec3 /*position*/, float volume) {
  if (!clip) return;
  // With no owner, HaltAll and SetGain calls made for a source do not address this voice.
  Audio().Start(*clip, false, nullptr, 1, volume);
  if (Tracing()) TraceSound("clip", clip->name(), volume, "play");
}

bool AudioListener::pause() { return Audio().paused(); }
void AudioListener::SetPause(bool paused) { Audio().SetPause(paused); }

}  // namespace fw
