// The tester row's steps through the effects chooser's values.
#include "economy/effects_tester.h"

#include <string>
#include <vector>

#include "economy/star_fx_controller.h"
#include "platform/app_info.h"

namespace {

// Steps the effects chooser through its values from button presses. Each step reads the current
// value from the chooser, computes the following one with wrap-around, passes it to the chooser's
// matching operation and then rewrites the labels. No value is kept here, so the labels show what
// the chooser holds after the call.
constexpr int32_t kStyles = 5;       // starFx01Templates .. starFx05Templates
constexpr int32_t kRevealStars = 3;  // the reveal's star objects

// The value after `current` in 0..count-1, wrapping; 0 when there is none.
int32_t Next(int32_t current, size_t count) {
  // Negative values are caught before the cast to an unsigned type. With a count of 5, 4 wraps to
  // 0.
  if (count == 0 || current < 0) return 0;
  return static_cast<int32_t>((static_cast<size_t>(current) + 1) % count);
}

// `i` must lie in 0..kStyles-1; callers ensure it, as the array is not range-checked.
const std::vector<fw::Prefab>& Style(const vfxController& c, int32_t i) {
  const std::vector<fw::Prefab>* styles[kStyles] = {&c.starFx01Templates, &c.starFx02Templates,
                                                    &c.starFx03Templates, &c.starFx04Templates,
                                                    &c.starFx05Templates};
  return *styles[i];
}

}  // namespace

void EffectsTester::Describe(fw::TypeBuilder<EffectsTester>& t) {
  t.Field("chooser", &EffectsTester::chooser)
      .Field("starImageLabel", &EffectsTester::starImageLabel)
      .Field("starFxLabel", &EffectsTester::starFxLabel)
      .Field("levelLabel", &EffectsTester::levelLabel)
      .Field("bgFxLabel", &EffectsTester::bgFxLabel)
      .Operation("StepStarImage", &EffectsTester::StepStarImage)
      .Operation("StepStarFX", &EffectsTester::StepStarFX)
      .Operation("StepLevel", &EffectsTester::StepLevel)
      .Operation("StepBgFx", &EffectsTester::StepBgFx);
}

void EffectsTester::Awake() {
  if (!fw::Application::isDevelopmentBuild()) gameObject().SetActive(false);
}

void EffectsTester::StepStarImage() {
  vfxController& c = *chooser;
  int32_t image = c.currentStarImage;
  // At most one full round, so it ends even when every style is empty. From 3, with only 0 and 3
  // filled, it tries 4 and stops at 0.
  for (int32_t tried = 0; tried < kStyles; ++tried) {
    image = Next(image, kStyles);
    if (!Style(c, image).empty()) break;
  }
  // Done before ChangedStarImage so the chooser never gets the new style with an effect index past
  // its end.
  if (static_cast<size_t>(c.currentStarFx) >= Style(c, image).size()) c.currentStarFx = 0;
  c.ChangedStarImage(image);
  ShowValues();
}

void EffectsTester::StepStarFX() {
  vfxController& c = *chooser;
  // Guards the lookup in Style; an image outside the styles counts as having no effects and yields
  // 0.
  bool isStyle = c.currentStarImage >= 0 && c.currentStarImage < kStyles;
  c.ChangedStarFX(Next(c.currentStarFx, isStyle ? Style(c, c.currentStarImage).size() : 0));
  ShowValues();
}

void EffectsTester::StepLevel() {
  // The extra one makes room for zero stars: 0, 1, 2, 3, then 0 again. The level is set before
  // Reset so the replay uses the new count.
  chooser->ChangedLevel(Next(chooser->currentLevel, kRevealStars + 1));
  (*starFxController::myStarFxController)->Reset();
  ShowValues();
}

void EffectsTester::StepBgFx() {
  chooser->ChangedBgFx(Next(chooser->currentBgFx, chooser->bgFxTemplates.size()));
  ShowValues();
}

void EffectsTester::ShowValues() {
  const vfxController& c = *chooser;
  starImageLabel->text = "IMG " + std::to_string(c.currentStarImage);
  starFxLabel->text = "FX " + std::to_string(c.currentStarFx);
  levelLabel->text = "LV " + std::to_string(c.currentLevel);
  bgFxLabel->text = "BG " + std::to_string(c.currentBgFx);
}
