// Squat poses of the two flip kinds.
#include "player/flips.h"

#include <array>
#include <string>

namespace {

constexpr std::array<float, 4> kBackflipSquat = {70, -80, 20, -40};
constexpr std::array<float, 4> kGainerSquat = {110, -75, 20, -40};

float Entry(const std::array<float, 4>& table, int count) {
  // Checked while still signed, because a negative count cast to size_t would become a huge index.
  if (count < 0 || count >= static_cast<int>(table.size()))
    throw fw::SceneError("squat pose index " + std::to_string(count) + " is out of range 0..3");
  return table[static_cast<size_t>(count)];
}

}  // namespace

void Flips::Describe(fw::TypeBuilder<Flips>& t) {
  t.Field("backflip", &Flips::backflip).Field("gainer", &Flips::gainer);
}

float Flips::Flip(int count) const {
  float value = 0;
  if (backflip) value = BackflipSquat(count);
  // Assigned second so that gainer wins when both flags are set: Flip(0) is then 110, not 70. With
  // neither flag no table is read, so even an out-of-range count returns 0 instead of throwing.
  if (gainer) value = GainerSquat(count);
  return value;
}

float Flips::BackflipSquat(int count) { return Entry(kBackflipSquat, count); }

float Flips::GainerSquat(int count) { return Entry(kGainerSquat, count); }
