// The engine's audio: the device, the decoded clips, the audio clock and the
// mixer channels. One per engine, main thread only.
//
// What plays, at which volume, paused or muted, is decided by the sources on
// the engine's clocks; SDL2_mixer only renders it on its own thread, so nothing
// the game sees depends on the device. The device opens on the first clip load,
// on the configured driver (unless SDL_AUDIODRIVER names another): the dummy
// one in headless runs, the system's on the desktop. A device that cannot be opened is one warning;
// the dummy driver then takes its place, and if even that fails the clips load silent. The audio
// layer initialises SDL's audio subsystem itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mix.h"

namespace fw {

class Engine;

// A sound started on the mixer; 0 is none.
using VoiceId = uint64_t;

class AudioSystem {
 public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The decoded clip of `file` (the checked file of `assetPath`), cached by asset
  // path. Throws DataError when the file is missing or cannot be decoded. A
  // plain PCM WAV clip of a second or more takes its length from its header and
  // decodes on a worker thread until Tick collects it (or its first play waits
  // for it); a fault found then is one engine error, and the clip stays silent.
  AudioClipRef LoadClip(const std::filesystem::path& file, std::string_view assetPath);
  // Once a frame, at its start: collects the decodes begun before the last frame.
  void Tick();

  // Seconds of audio time: the engine's real time as of this frame, standing
  // still while the listener is paused. Sources measure their play position on it.
  double Clock() const;
  bool paused() const { return paused_; }
  void SetPause(bool paused);  // pauses or resumes every sound; traced

  // Rendering. `owner` groups the voices of one source (null: free-standing);
  // a voice's mixer volume is its owner's gain times its own scale, staged for its bus.
  VoiceId Start(const AudioClip& clip, bool loop, const void* owner, float gain, float scale,
                mix::Bus bus = mix::Bus::Effects);
  void Hold(VoiceId voice, bool held);  // a source's own pause
  void Halt(VoiceId voice);
  void HaltAll(const void* owner);
  void SetGain(const void* owner, float gain);

 private:
  struct Channel {
    VoiceId voice = 0;
    const void* owner = nullptr;
    float scale = 1;
    bool held = false;
    mix::Bus bus = mix::Bus::Effects;
  };

  struct Decoding {
    std::shared_ptr<AudioClip> clip;
    int frame;  // the engine's frame count when it began
    std::future<std::shared_ptr<Mix_Chunk>> chunk;
  };

  void OpenDevice();
  void FinishDecodes(int startedBefore);
  int ChannelOf(VoiceId voice) const;  // -1 once the voice has ended or was replaced

  Engine& engine_;
  enum class Device { NotOpened, Open, Missing } device_ = Device::NotOpened;
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
  std::vector<Decoding> decoding_;
  std::vector<Channel> channels_;
  std::unique_ptr<mix::Limiter> limiter_;  // read by the mixer's thread while the device is open
  VoiceId nextVoice_ = 1;
  bool paused_ = false;
  double pausedSince_ = 0;
  double pausedTotal_ = 0;
};

}  // namespace fw
