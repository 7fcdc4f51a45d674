// The audio device, clip decoding and channel bookkeeping over SDL2_mixer.
#include "platform/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/audio/decoded_clips.h"
#include "platform/audio/wav_info.h"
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
// Clips this long (music) decode in the background; shorter ones at once.
constexpr uint64_t kBackgroundFrames = kFrequency;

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
  FinishDecodes(std::numeric_limits<int>::max());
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
  const std::string& driver = engine_.config().audioDriver;
  if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
  bool ok = TryOpen();
  if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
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
  std::optional<uint64_t> frames;
  if (device_ == Device::Open) frames = PcmWavFrames(file, kFrequency);
  if (frames && *frames >= kBackgroundFrames) {
    // Known length from the header: the samples decode on a worker meanwhile.
    length = static_cast<float>(static_cast<double>(*frames) / kFrequency);
    auto clip = std::shared_ptr<AudioClip>(new AudioClip(key, length, nullptr));
    std::string path = file.string();
    decoding_.push_back({clip, engine_.frameCount(),
                         std::async(std::launch::async, [path] { return DecodeClip(path); })});
    clips_.emplace(key, clip);
    return clip;
  }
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

void AudioSystem::FinishDecodes(int startedBefore) {
  for (size_t i = 0; i < decoding_.size();) {
    Decoding& d = decoding_[i];
    if (d.frame >= startedBefore) {
      ++i;
      continue;
    }
    d.clip->chunk_ = d.chunk.get();
    if (!d.clip->chunk_)
      Log::EngineError(
          fmt::format("audio clip \"{}\" cannot be decoded: {}", d.clip->name(), Mix_GetError()));
    decoding_.erase(decoding_.begin() + static_cast<long>(i));
  }
}

void AudioSystem::Tick() {
  // A frame after the frame that loaded them, so the decoding overlaps that
  // frame's drawing, and no worker outlives the scene's start.
  if (!decoding_.empty()) FinishDecodes(engine_.frameCount() - 1);
}

VoiceId AudioSystem::Start(const AudioClip& clip, bool loop, const void* owner, float gain,
                           float scale, mix::Bus bus) {
  VoiceId voice = nextVoice_++;
  for (const Decoding& d : decoding_)
    if (d.clip.get() == &clip) {
      FinishDecodes(std::numeric_limits<int>::max());  // played before its decode was collected
      break;
    }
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
