// Gain staging of the mix, so that what the player hears never clips.
//
// SDL2_mixer adds the channels into 16-bit samples and clamps the sum. Every
// channel therefore plays at kHeadroom of its level, which keeps the clamped sum
// clear of full scale even with several loud sounds at once; the post-mix hook
// (PostMix) brings the level back up through a limiter that holds every sample
// under kCeiling. Music sits on its own, lower bus and is ducked while effects
// sound. All of it is rendering only: nothing the game sees, nothing traced.
// PostMix and DuckMusic run on the mixer's thread; the rest on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw::mix {

enum class Bus { Effects, Music };

constexpr float kHeadroom = 0.25f;  // each channel's share of full scale before the limiter
constexpr float kMusicGain = 0.5f;  // the music bus against the effects
constexpr float kDuckGain = 0.55f;  // the music's share while an effect sounds
constexpr float kCeiling = 0.89f;   // of full scale (-1 dBFS)
constexpr float kReleaseSeconds = 0.15f;

// The SDL_mixer channel volume (0..128) of a voice on `bus` at `volume` (0..1).
int ChannelVolume(Bus bus, float volume);

// Brings a mix made at kHeadroom back to level, stereo-linked: the gain drops at
// once where a sample would pass the ceiling and recovers over kReleaseSeconds.
class Limiter {
 public:
  explicit Limiter(int sampleRate);
  // Interleaved 16-bit samples, `channels` per frame.
  void Process(int16_t* samples, size_t count, int channels);

 private:
  float gain_ = 1;
  float recovery_;  // share of the gap to 1 regained per frame
};

// The Mix_SetPostMix hook; `limiter` is the Limiter of the open device.
void PostMix(void* limiter, uint8_t* stream, int bytes);

// Effects sounding now, as the mixer sees them: a channel counts from its start
// until it ends or is halted (Mix_ChannelFinished).
void EffectStarted(int channel);
void ChannelFinished(int channel);
void Reset();
// A Mix_RegisterEffect callback for music channels: eases their level down to
// kDuckGain while any effect sounds, and back up after.
void DuckMusic(int channel, void* stream, int bytes, void* udata);

}  // namespace fw::mix
