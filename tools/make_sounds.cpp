// Synthesises the game's sound clips as 16-bit mono WAV files: each clip that
// the list names (tools/sounds.txt: a name, then what the build's test checks),
// as OUTPUT_DIR/<name>.wav. Deterministic: the same build writes the same bytes.
// Usage: make_sounds LIST OUTPUT_DIR
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

Samples Silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0); }

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Deterministic white noise in [-1, 1] (a 32-bit LCG, no library randomness).
class Noise {
 public:
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state_ = 12345u;
};

// Adds a sample at `i`; `wrap` mixes what runs past the end into the start, so
// music loops have no seam.
void Add(Samples& out, size_t i, double v, bool wrap) {
  if (i < out.size()) {
    out[i] += v;
  } else if (wrap) {
    out[i % out.size()] += v;
  }
}

// A soft plucked note: a few harmonics, a short attack and an exponential decay.
void Pluck(Samples& out, double start, double freq, double seconds, double amp, double decay,
           bool wrap) {
  size_t first = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(seconds * kRate);
  constexpr double kAttack = 0.008;
  for (size_t n = 0; n < count; ++n) {
    double t = static_cast<double>(n) / kRate;
    double env = std::min(1.0, t / kAttack) * std::exp(-t / decay);
    double phase = 2 * kPi * freq * t;
    double v = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase);
    Add(out, first + n, amp * env * v, wrap);
  }
}

// A tone gliding from `f0` to `f1` (exponentially) under `env(t / seconds)`.
void Glide(Samples& out, double start, double seconds, double f0, double f1, double amp,
           const std::function<double(double)>& env, int harmonics) {
  size_t first = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(seconds * kRate);
  double phase = 0;
  for (size_t n = 0; n < count; ++n) {
    double u = static_cast<double>(n) / static_cast<double>(count);
    double f = f0 * std::pow(f1 / f0, u);
    phase += 2 * kPi * f / kRate;
    double v = 0;
    for (int h = 1; h <= harmonics; ++h) v += std::sin(h * phase) / h;
    Add(out, first + n, amp * env(u) * v, false);
  }
}

// Scales to a peak of `peak` of full scale.
void Normalise(Samples& s, double peak) {
  double max = 0;
  for (double v : s) max = std::max(max, std::abs(v));
  if (max > 0)
    for (double& v : s) v *= peak / max;
}

// ---- Effects ----

Samples Click() {
  Samples s = Silence(0.06);
  Noise noise;
  for (size_t n = 0; n < s.size(); ++n) {
    double t = static_cast<double>(n) / kRate;
    s[n] = std::exp(-t / 0.008) * (std::sin(2 * kPi * 1800 * t) + 0.3 * noise.Next());
  }
  return s;
}

Samples Coin() {
  Samples s = Silence(0.45);
  Pluck(s, 0.0, Midi(83), 0.08, 0.8, 0.05, false);   // B5
  Pluck(s, 0.07, Midi(88), 0.38, 0.9, 0.12, false);  // E6
  return s;
}

Samples Thud() {
  Samples s = Silence(0.35);
  Glide(
      s, 0, 0.35, 120, 45, 1.0, [](double u) { return std::exp(-u * 6); }, 1);
  Noise noise;
  double low = 0;
  for (size_t n = 0; n < s.size(); ++n) {
    low += 0.05 * (noise.Next() - low);  // one-pole low-pass: a dull knock
    s[n] += 3.0 * low * std::exp(-static_cast<double>(n) / (0.03 * kRate));
  }
  return s;
}

// A rush of air: noise through a one-pole low-pass whose brightness, base +
// gain * shape, follows `shape(u)` over the clip (u from 0 to 1); the loudness
// follows the shape too, or its square (a softer start and end).
Samples Rush(double seconds, double (*shape)(double), double base, double gain, bool squared) {
  Samples s = Silence(seconds);
  Noise noise;
  double low = 0;
  for (size_t n = 0; n < s.size(); ++n) {
    double at = shape(static_cast<double>(n) / static_cast<double>(s.size()));
    low += (base + gain * at) * (noise.Next() - low);
    s[n] = (squared ? at * at : at) * low;
  }
  return s;
}

// Brightness rising and falling: the figure cutting the air.
Samples Svoosh() {
  return Rush(
      0.45, [](double u) { return std::sin(kPi * u); }, 0.02, 0.25, true);
}

// Knees bending: a short soft tone sinking in pitch.
Samples Squat() {
  Samples s = Silence(0.2);
  Glide(
      s, 0, 0.2, 260, 150, 1.0, [](double u) { return std::min(1.0, u * 20) * (1 - u); }, 3);
  return s;
}

// The push-off: a springy rise in pitch over a puff of air.
Samples TakeOff() {
  Samples s = Svoosh();
  s.resize(static_cast<size_t>(0.4 * kRate), 0.0);
  Samples rise = Silence(0.4);
  Glide(
      rise, 0, 0.25, 170, 520, 0.6, [](double u) { return std::min(1.0, u * 15) * (1 - u); }, 2);
  for (size_t n = 0; n < s.size(); ++n) s[n] = 1.6 * s[n] + rise[n];
  return s;
}

// Tucking in: a quick, bright rush of air.
Samples Tuck() {
  return Rush(
      0.22, [](double u) { return std::sin(kPi * std::sqrt(u)); }, 0.1, 0.4, false);
}

Samples Wasted() {
  Samples s = Silence(1.3);
  Glide(
      s, 0, 1.3, 440, 98, 1.0, [](double u) { return std::min(1.0, u * 40) * (1 - u); }, 5);
  return s;
}

Samples Arpeggio(const std::vector<int>& notes, double step, double last) {
  Samples s = Silence(step * static_cast<double>(notes.size() - 1) + last);
  for (size_t i = 0; i < notes.size(); ++i) {
    bool final = i + 1 == notes.size();
    Pluck(s, step * static_cast<double>(i), Midi(notes[i]), final ? last : step * 3, 0.8,
          final ? 0.3 : 0.12, false);
  }
  return s;
}

Samples Chime() {
  Samples s = Silence(0.9);
  for (int note : {79, 84, 88}) Pluck(s, 0, Midi(note), 0.9, 0.6, 0.3, false);  // G5 C6 E6
  return s;
}

// ---- Music loops ----

struct Loop {
  std::vector<int> scale;    // pentatonic degrees as MIDI notes, lowest first
  std::vector<int> pattern;  // indices into the scale, one per eighth note
  std::vector<int> bass;     // a MIDI note per bar (8 eighths)
  double bpm;
};

Samples Music(const Loop& m) {
  double eighth = 30.0 / m.bpm;
  Samples s = Silence(eighth * static_cast<double>(m.pattern.size()));
  for (size_t i = 0; i < m.pattern.size(); ++i)
    Pluck(s, eighth * static_cast<double>(i), Midi(m.scale[m.pattern[i]]), eighth * 4, 0.5, 0.22,
          true);
  for (size_t bar = 0; bar < m.bass.size(); ++bar)
    Pluck(s, eighth * 8 * static_cast<double>(bar), Midi(m.bass[bar]), eighth * 8, 0.7, 0.6, true);
  return s;
}

const std::vector<int> kCMajor = {60, 62, 64, 67, 69, 72, 74, 76};  // C D E G A
const std::vector<int> kAMinor = {57, 60, 62, 64, 67, 69, 72, 74};  // A C D E G
const std::vector<int> kFMajor = {65, 67, 69, 72, 74, 77, 79, 81};  // F G A C D

// ---- Output ----

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::string Wav(const Samples& s) {
  uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  std::string out = "RIFF";
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, dataBytes, 4);
  for (double v : s) {
    auto q = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    PutLe(out, static_cast<uint16_t>(q), 2);
  }
  return out;
}

// Written beside the target and renamed over it, so a reader never sees half a file.
bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::path tmp = file;
  tmp += ".tmp" + std::to_string(getpid());
  bool written;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    written = static_cast<bool>(out.flush());
  }
  std::error_code ec;
  if (written) std::filesystem::rename(tmp, file, ec);
  bool ok = written && !ec;
  if (!ok) std::filesystem::remove(tmp, ec);
  return ok;
}

struct Clip {
  const char* name;
  std::function<Samples()> make;
  double peak = 0.8;  // of full scale
};

// The first word of every line that is neither empty nor a comment; false when
// the file cannot be read.
bool ReadNames(const std::filesystem::path& list, std::vector<std::string>& names) {
  std::ifstream in(list);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    if (words >> name && name[0] != '#') names.push_back(name);
  }
  return in.eof();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_sounds LIST OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path list = argv[1];
  const std::filesystem::path dir = argv[2];
  std::vector<std::string> names;
  if (!ReadNames(list, names)) {
    std::fprintf(stderr, "make_sounds: cannot read %s\n", list.string().c_str());
    return 1;
  }
  // The recipes, by name.
  const std::vector<Clip> clips = {
      {"button", Click},
      {"coin", Coin},
      {"Die", Thud},
      {"Finish",
       [] {
         return Arpeggio({72, 76, 79, 84}, 0.1, 0.5);
       }},
      {"Touch", Svoosh},
      {"Wasted", Wasted},
      {"star",
       [] {
         return Arpeggio({84, 86, 88, 91, 93}, 0.05, 0.35);
       }},
      {"unlock", Chime},
      {"squat", Squat},
      {"takeoff", TakeOff},
      {"tuck", Tuck},
      {"land", Thud},
      {"Menu",
       [] {
         return Music({kCMajor, {0, 2, 4, 2, 3, 4, 5, 4, 1, 3, 4, 6, 5, 4, 3, 2}, {48, 45}, 100});
       }},
      {"Game",
       [] {
         return Music({kAMinor,
                       {0, 2, 3, 4, 5, 4, 3, 2, 1, 3, 4, 5, 6, 5, 4, 3,
                        0, 2, 4, 5, 7, 5, 4, 2, 3, 4, 5, 6, 5, 4, 3, 1},
                       {45, 43, 41, 43},
                       128});
       }},
      {"GameWin",
       [] {
         return Music({kFMajor, {0, 2, 4, 5, 7, 5, 4, 2, 1, 3, 5, 6, 7, 6, 5, 3}, {41, 48}, 120});
       }},
      {"Shop",
       [] {
         return Music({kCMajor, {2, 4, 5, 4, 2, 1, 0, 1, 3, 5, 6, 5, 3, 2, 1, 2}, {50, 43}, 110});
       }},
      {"GameOVer",
       [] {
         return Music({kAMinor, {5, 4, 3, 2, 1, 0, 2, 1, 3, 2, 1, 0}, {45, 41}, 80});
       },
       0.3},  // the lose screen's music stays in the background
  };
  // The list and the recipes must agree: a clip without a recipe, or a recipe
  // that the list leaves out, is a slip of whoever changed one of them.
  std::vector<const Clip*> made;
  for (const std::string& name : names) {
    auto c =
        std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.name == name; });
    if (c == clips.end()) {
      std::fprintf(stderr, "make_sounds: no recipe for \"%s\" of %s\n", name.c_str(),
                   list.string().c_str());
      return 1;
    }
    made.push_back(&*c);
  }
  for (const Clip& c : clips) {
    if (std::find(names.begin(), names.end(), c.name) == names.end()) {
      std::fprintf(stderr, "make_sounds: %s leaves out \"%s\"\n", list.string().c_str(), c.name);
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const Clip* c : made) {
    Samples s = c->make();
    Normalise(s, c->peak);
    std::filesystem::path file = dir / (std::string(c->name) + ".wav");
    if (!WriteFile(file, Wav(s))) {
      std::fprintf(stderr, "make_sounds: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
