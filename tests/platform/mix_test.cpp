// The mix's gain staging, through the post-mix hook the device calls: loud
// overlaps never reach full scale, a lone effect keeps its own level, and the
// music gives way while effects sound.
#include "platform/audio/mix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using fw::mix::Bus;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A clip's stereo samples: a sine at `peak` of full scale, as the sound
// generator normalises its clips.
std::vector<int16_t> Sine(double freq, double peak, double seconds) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * kRate) * 2);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i / 2) / kRate;
    s[i] = static_cast<int16_t>(std::lround(peak * 32767 * std::sin(2 * kPi * freq * t)));
  }
  return s;
}

struct Voice {
  std::vector<int16_t> samples;
  Bus bus;
  float volume;
};

// What SDL_mixer hands the hook: each channel scaled by its volume and added,
// the sum clamped to 16 bits.
std::vector<int16_t> MixerSum(const std::vector<Voice>& voices, bool* clamped) {
  size_t n = 0;
  for (const Voice& v : voices) n = std::max(n, v.samples.size());
  std::vector<int16_t> out(n);
  *clamped = false;
  for (size_t i = 0; i < n; ++i) {
    int sum = 0;
    for (const Voice& v : voices)
      if (i < v.samples.size()) sum += v.samples[i] * fw::mix::ChannelVolume(v.bus, v.volume) / 128;
    if (sum > 32767 || sum < -32768) *clamped = true;
    out[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
  }
  return out;
}

int Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

std::vector<int16_t> ThroughTheHook(std::vector<int16_t> s) {
  fw::mix::Limiter limiter(kRate);
  fw::mix::PostMix(&limiter, reinterpret_cast<uint8_t*>(s.data()),
                   static_cast<int>(s.size() * sizeof(int16_t)));
  return s;
}

TEST(MixTest, NoOverlapReachesFullScale) {
  struct Case {
    const char* name;
    int effects;  // effect clips in phase over the music
  } cases[] = {{"one effect", 1}, {"coin and star over the music", 2}, {"a pile-up", 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<Voice> voices = {{Sine(220, 0.8, 0.5), Bus::Music, 1}};
    for (int i = 0; i < k.effects; ++i) voices.push_back({Sine(440, 0.8, 0.3), Bus::Effects, 1});
    bool clamped = false;
    std::vector<int16_t> heard = ThroughTheHook(MixerSum(voices, &clamped));
    EXPECT_LT(Peak(heard), 32767);
    EXPECT_LE(Peak(heard), static_cast<int>(fw::mix::kCeiling * 32767) + 1);
    if (k.effects <= 2) {
      EXPECT_FALSE(clamped) << "the headroom keeps the mixer's own sum clear";
    }
  }
}

TEST(MixTest, ALoneEffectKeepsItsLevelAndTheGainRecoversAfterAPeak) {
  bool clamped = false;
  std::vector<int16_t> lone =
      ThroughTheHook(MixerSum({{Sine(440, 0.8, 0.3), Bus::Effects, 1}}, &clamped));
  EXPECT_NEAR(Peak(lone), 0.8 * 32767, 0.01 * 32767);

  // A loud second, then the lone effect again: back at its level within half a second.
  std::vector<Voice> loud;
  for (int i = 0; i < 6; ++i) loud.push_back({Sine(440, 0.8, 1.0), Bus::Effects, 1});
  std::vector<int16_t> s = MixerSum(loud, &clamped);
  std::vector<int16_t> after = MixerSum({{Sine(440, 0.8, 1.0), Bus::Effects, 1}}, &clamped);
  s.insert(s.end(), after.begin(), after.end());
  s = ThroughTheHook(s);
  std::vector<int16_t> tail(s.end() - kRate / 2 * 2, s.end());
  EXPECT_NEAR(Peak(tail), 0.8 * 32767, 0.02 * 32767);
}

TEST(MixTest, MusicSitsBelowTheEffectsAndIsDuckedWhileOneSounds) {
  EXPECT_LT(fw::mix::ChannelVolume(Bus::Music, 1), fw::mix::ChannelVolume(Bus::Effects, 1));
  EXPECT_EQ(fw::mix::ChannelVolume(Bus::Effects, 0), 0);

  fw::mix::Reset();
  std::vector<int16_t> music(4096, 10000);
  fw::mix::DuckMusic(3, music.data(), static_cast<int>(music.size() * 2), nullptr);
  EXPECT_EQ(music.back(), 10000);  // no effect: untouched

  fw::mix::EffectStarted(5);
  std::vector<int16_t> ducked(8192, 10000);
  fw::mix::DuckMusic(3, ducked.data(), static_cast<int>(ducked.size() * 2), nullptr);
  EXPECT_EQ(ducked.back(), std::lround(10000 * fw::mix::kDuckGain));

  fw::mix::ChannelFinished(5);
  std::vector<int16_t> back(8192, 10000);
  fw::mix::DuckMusic(3, back.data(), static_cast<int>(back.size() * 2), nullptr);
  EXPECT_EQ(back.back(), 10000);
  fw::mix::Reset();
}

}  // namespace
