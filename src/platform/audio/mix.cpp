// Headroom, the music bus and its ducking, and the limiter of the post-mix hook.
#include "platform/audio/mix.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace fw::mix {

namespace {

constexpr float kFullScale = 32767;
constexpr int kMaxChannels = 256;
// Counted in single samples, not frames, because DuckMusic takes one step per sample: 0.05 * 44100
// * 2 = 4410.
constexpr float kDuckRampSamples = 0.05f * 44100 * 2;  // about 50 ms of stereo samples

// Which channels sound an effect; written by both threads, hence atomic.
std::array<std::atomic<bool>, kMaxChannels> gEffect{};
std::atomic<int> gEffectsSounding{0};
// The music channels' present duck level; the mixer's thread only.
std::array<float, kMaxChannels> gDuckLevel = [] {
  // A value-initialised array holds zeros, which would make music fade in from silence; 1 is the
  // unducked level.
  std::array<float, kMaxChannels> a{};
  a.fill(1);
  return a;
}();

bool Valid(int channel) { return channel >= 0 && channel < kMaxChannels; }

}  // namespace

// Full volume gives 0.25 * 128 = 32 for an effect and 0.125 * 128 = 16 for music; volumes outside
// 0..1 are clamped first.
int ChannelVolume(Bus bus, float volume) {
  float level = std::clamp(volume, 0.0f, 1.0f) * kHeadroom * (bus == Bus::Music ? kMusicGain : 1);
  return std::clamp(static_cast<int>(std::lround(level * 128)), 0, 128);
}

// At 44100 Hz the release spans 0.15 * 44100 = 6615 frames, so about 0.00015 of the gap closes per
// frame and roughly 37% of it is left after 0.15 s.
Limiter::Limiter(int sampleRate)
    : recovery_(1 - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(sampleRate)))) {}

void Limiter::Process(int16_t* samples, size_t count, int channels) {
  const float makeup = 1 / kHeadroom;
  const float ceiling = kCeiling * kFullScale;
  for (size_t i = 0; i + static_cast<size_t>(channels) <= count; i += channels) {
    float peak = 0;
    for (int c = 0; c < channels; ++c)
      peak = std::max(peak, std::abs(static_cast<float>(samples[i + c])) * makeup);
    float want = peak > ceiling ? ceiling / peak : 1;
    // A lower gain is taken at once; otherwise gain_ moves towards want without passing it, so the
    // peak stays within the ceiling. A peak sample of 10000 becomes 40000 after makeup, wants a
    // gain of about 0.73 and leaves as 29163.
    gain_ = want < gain_ ? want : gain_ + (want - gain_) * recovery_;
    for (int c = 0; c < channels; ++c) {
      float v = std::clamp(static_cast<float>(samples[i + c]) * makeup * gain_, -ceiling, ceiling);
      samples[i + c] = static_cast<int16_t>(std::lround(v));
    }
  }
}

void PostMix(void* limiter, uint8_t* stream, int bytes) {
  static_cast<Limiter*>(limiter)->Process(reinterpret_cast<int16_t*>(stream),
                                          static_cast<size_t>(bytes) / sizeof(int16_t), 2);
}

void EffectStarted(int channel) {
  // exchange returns the old flag, so a channel marked twice is still counted once.
  if (Valid(channel) && !gEffect[channel].exchange(true)) ++gEffectsSounding;
}

void ChannelFinished(int channel) {
  // A channel whose flag is not set, such as one playing music, ends without changing the count.
  if (Valid(channel) && gEffect[channel].exchange(false)) --gEffectsSounding;
}

void Reset() {
  for (auto& e : gEffect) e = false;
  gEffectsSounding = 0;
}

void DuckMusic(int channel, void* stream, int bytes, void* /*udata*/) {
  if (!Valid(channel)) return;
  float target = gEffectsSounding > 0 ? kDuckGain : 1;
  float& level = gDuckLevel[channel];
  auto* s = static_cast<int16_t*>(stream);
  size_t n = static_cast<size_t>(bytes) / sizeof(int16_t);
  const float step = (1 - kDuckGain) / kDuckRampSamples;
  for (size_t i = 0; i < n; ++i) {
    // The level carries over between buffers, so a ramp continues where the last one stopped; min
    // and max end it exactly on the target.
    if (level < target) level = std::min(target, level + step);
    if (level > target) level = std::max(target, level - step);
    s[i] = static_cast<int16_t>(std::lround(static_cast<float>(s[i]) * level));
  }
}

}  // namespace fw::mix
