// The effects chooser's rebuild of the effects on screen.
#include "economy/vfx_controller.h"

#include <string>

#include "economy/star_fx_controller.h"
#include "platform/engine.h"

namespace {

// Turns a bad choice into a scene error that names the list, instead of a read outside it. The
// result refers into the list, so it holds only while the list is unchanged.
const fw::Prefab& At(const std::vector<fw::Prefab>& templates, int32_t index, const char* what) {
  if (index < 0 || static_cast<size_t>(index) >= templates.size())
    throw fw::SceneError(std::string(what) + " has no template " + std::to_string(index));
  return templates[static_cast<size_t>(index)];
}

}  // namespace

void vfxController::Describe(fw::TypeBuilder<vfxController>& t) {
  t.Field("starFx01Templates", &vfxController::starFx01Templates)
      .Field("starFx02Templates", &vfxController::starFx02Templates)
      .Field("starFx03Templates", &vfxController::starFx03Templates)
      .Field("starFx04Templates", &vfxController::starFx04Templates)
      .Field("starFx05Templates", &vfxController::starFx05Templates)
      .Field("bgFxTemplates", &vfxController::bgFxTemplates)
      .Field("currentStarImage", &vfxController::currentStarImage)
      .Field("currentStarFx", &vfxController::currentStarFx)
      .Field("currentLevel", &vfxController::currentLevel)
      .Field("currentBgFx", &vfxController::currentBgFx)
      .Operation("ChangedStarImage", &vfxController::ChangedStarImage)
      .Operation("ChangedStarFX", &vfxController::ChangedStarFX)
      .Operation("ChangedLevel", &vfxController::ChangedLevel)
      .Operation("ChangedBgFx", &vfxController::ChangedBgFx)
      .Operation("PlayStarFX", &vfxController::PlayStarFX);
}

// Until a choice changes, PlayStarFX therefore uses starFx01Templates[0], bgFxTemplates[1] and
// three stars.
void vfxController::Start() {
  currentStarImage = 0;
  currentStarFx = 0;
  currentLevel = 3;
  currentBgFx = 1;
}

// The choice is stored first because PlayStarFX reads it from the field. currentStarFx is kept, so
// that index must exist in the new style's list too.
void vfxController::ChangedStarImage(int32_t i) {
  currentStarImage = i;
  PlayStarFX();
}
void vfxController::ChangedStarFX(int32_t i) {
  currentStarFx = i;
  PlayStarFX();
}
// Even a change of the star count alone replaces both effects on screen.
void vfxController::ChangedLevel(int32_t i) {
  currentLevel = i;
  PlayStarFX();
}
void vfxController::ChangedBgFx(int32_t i) {
  currentBgFx = i;
  PlayStarFX();
}

// Null marks a number that is no style, which PlayStarFX tolerates, unlike an index outside a
// list, which At reports.
const std::vector<fw::Prefab>* vfxController::StyleArray() const {
  switch (currentStarImage) {
    case 0:
      return &starFx01Templates;
    case 1:
      return &starFx02Templates;
    case 2:
      return &starFx03Templates;
    case 3:
      return &starFx04Templates;
    case 4:
      return &starFx05Templates;
    default:
      return nullptr;
  }
}

void vfxController::PlayStarFX() {
  fw::Engine& engine = gameObject().engine();
  DesStarFxObjs.clear();
  // The search runs before anything is spawned, so the new effects are not among those destroyed,
  // even when they carry the same tag.
  for (fw::GameObject* o : engine.FindGameObjectsWithTag("Effects")) {
    DesStarFxObjs.emplace_back(o);
    engine.Destroy(*o);
  }
  // Choice 0 skips the lookup, so the template at index 0 is never spawned and the list may even
  // be empty then.
  if (currentBgFx != 0) engine.Instantiate(At(bgFxTemplates, currentBgFx, "bgFxTemplates"));
  const std::vector<fw::Prefab>* style = StyleArray();
  if (!style) return;  // not a style: no star effect, the reveal's count unchanged
  // The reveal compares against ea at each step, so one still running follows the new count, while
  // an ended one shows it only after its Reset.
  engine.Instantiate(At(*style, currentStarFx, "the star style"));
  (*starFxController::myStarFxController)->ea = currentLevel;
}
