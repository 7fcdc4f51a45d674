// The audio device, clip decoding and channel bookkeeping over SDL2_mixer.
#include "platform/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/decoded_clips.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/trace.h"

namespace fw {

namespace {

// A fixed output format, so clip lengths (and the trace) are the same on every device.
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kMixerChannels = 64;

bool TryOpen() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // No format changes allowed: SDL converts to whatever the hardware wants.
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferFrames, nullptr, 0) !=
      0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kMixerChannels);
  return true;
}

// Opens with the dummy driver, whatever SDL_AUDIODRIVER says.
bool TryOpenDummy() {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  bool ok = TryOpen();
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return ok;
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {}

AudioSystem::~AudioSystem() {
  if (device_ != Device::Open) return;
  Mix_HaltChannel(-1);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_ChannelFinished(nullptr);
  mix::Reset();
  for (auto& [path, clip] : clips_) {
    clip->chunk_.reset();  // a clip kept beyond its engine stays valid and silent
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSystem::OpenDevice() {
  // A hint at normal priority: an SDL_AUDIODRIVER in the environment still wins
  // (the disk driver records a headless run).
  if (engine_.config().headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  bool ok = TryOpen();
  if (engine_.config().headless) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!ok) {
    Log::Warning(fmt::format("No audio device ({}); sound stays silent", SDL_GetError()));
    ok = TryOpenDummy();
  }
  device_ = ok ? Device::Open : Device::Missing;
  if (!ok) return;
  channels_.assign(kMixerChannels, Channel{});
  mix::Reset();
  limiter_ = std::make_unique<mix::Limiter>(kFrequency);
  Mix_ChannelFinished(mix::ChannelFinished);
  Mix_SetPostMix(mix::PostMix, limiter_.get());
}

AudioClipRef AudioSystem::LoadClip(const std::filesystem::path& file, std::string_view assetPath) {
  std::string key = std::filesystem::path(assetPath).lexically_normal().generic_string();
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  std::error_code notFile;  // a name too long for the system is "not found" too
  if (!std::filesystem::is_regular_file(file, notFile))
    throw DataError("", "", "",
                    fmt::format("audio clip \"{}\" not found ({})", key, file.string()));
  if (device_ == Device::NotOpened) OpenDevice();

  float length = 0;
  std::shared_ptr<Mix_Chunk> chunk;
  if (device_ == Device::Open) {
    chunk = DecodeClip(file);
    if (!chunk)
      throw DataError("", "", "",
                      fmt::format("audio clip \"{}\" cannot be decoded: {}", key, Mix_GetError()));
    constexpr int kBytesPerFrame = kOutputChannels * 2;  // signed 16-bit samples
    length = static_cast<float>(static_cast<double>(chunk->alen / kBytesPerFrame) / kFrequency);
  }
  auto clip = std::shared_ptr<AudioClip>(new AudioClip(key, length, chunk));
  clips_.emplace(key, clip);
  return clip;
}

double AudioSystem::Clock() const {
  return (paused_ ? pausedSince_ : engine_.realTime()) - pausedTotal_;
}

void AudioSystem::SetPause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) {
    pausedSince_ = engine_.realTime();
  } else {
    pausedTotal_ += engine_.realTime() - pausedSince_;
  }
  engine_.trace().Write("sound", {{"action", paused ? "pause-all" : "resume-all"}});
  if (device_ != Device::Open) return;
  if (paused) {
    Mix_Pause(-1);
    return;
  }
  for (size_t ch = 0; ch < channels_.size(); ++ch)
    if (!channels_[ch].held) Mix_Resume(static_cast<int>(ch));
}

VoiceId AudioSystem::Start(const AudioClip& clip, bool loop, const void* owner, float gain,
                           float scale, mix::Bus bus) {
  VoiceId voice = nextVoice_++;
  if (device_ != Device::Open || !clip.chunk_) return voice;
  int ch = Mix_GroupAvailable(-1);
  if (ch < 0) return voice;  // every channel busy: this one is not heard
  channels_[ch] = Channel{voice, owner, scale, false, bus};
  Mix_Volume(ch, mix::ChannelVolume(bus, gain * scale));
  Mix_UnregisterAllEffects(ch);
  if (bus == mix::Bus::Music)
    Mix_RegisterEffect(ch, mix::DuckMusic, nullptr, nullptr);
  else
    mix::EffectStarted(ch);  // before it plays, so that its end is always counted
  Mix_PlayChannel(ch, clip.chunk_.get(), loop ? -1 : 0);
  if (paused_) Mix_Pause(ch);
  return voice;
}

int AudioSystem::ChannelOf(VoiceId voice) const {
  if (voice == 0) return -1;
  for (size_t ch = 0; ch < channels_.size(); ++ch)
    if (channels_[ch].voice == voice) return static_cast<int>(ch);
  return -1;
}

void AudioSystem::Hold(VoiceId voice, bool held) {
  int ch = ChannelOf(voice);
  if (ch < 0) return;
  channels_[ch].held = held;
  if (held) {
    Mix_Pause(ch);
  } else if (!paused_) {
    Mix_Resume(ch);
  }
}

void AudioSystem::Halt(VoiceId voice) {
  int ch = ChannelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  channels_[ch] = Channel{};
}

void AudioSystem::HaltAll(const void* owner) {
  for (size_t ch = 0; ch < channels_.size(); ++ch) {
    if (channels_[ch].voice == 0 || channels_[ch].owner != owner) continue;
    Mix_HaltChannel(static_cast<int>(ch));
    channels_[ch] = Channel{};
  }
}

void AudioSystem::SetGain(const void* owner, float gain) {
  for (size_t ch = 0; ch < channels_.size(); ++ch)
    if (channels_[ch].voice != 0 && channels_[ch].owner == owner)
      Mix_Volume(static_cast<int>(ch),
                 mix::ChannelVolume(channels_[ch].bus, gain * channels_[ch].scale));
}

}  // namespace fw
