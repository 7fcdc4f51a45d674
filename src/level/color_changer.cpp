// The play button's sprite changer.
#include "level/color_changer.h"

#include "platform/errors.h"
#include "platform/random.h"
#include "platform/time.h"

void ColorChanger::Describe(fw::TypeBuilder<ColorChanger>& t) {
  t.Field("Playbutton", &ColorChanger::Playbutton)
      .Field("lerpDuration", &ColorChanger::lerpDuration)
      .Field("RandomButton", &ColorChanger::RandomButton);
}

void ColorChanger::Start() {
  // Each interval starts the next one; without a positive length that would never end.
  if (Playbutton.empty()) throw fw::SceneError("ColorChanger.Playbutton lists no sprite");
  if (!(lerpDuration > 0)) throw fw::SceneError("ColorChanger.lerpDuration must be greater than 0");
  currentSprite = GetComponent<fw::Image>();
  if (!currentSprite) throw fw::SceneError(gameObject().path() + " carries no Image");
  StartCoroutine(Change());
}

// One routine for the object's life: each interval starts the next at once.
fw::Routine ColorChanger::Change() {
  while (true) {
    RandomButton = fw::Random::RangeInt(0, static_cast<int>(Playbutton.size()));
    currentSprite->sprite = Playbutton[static_cast<size_t>(RandomButton)];
    float elapsed = 0;
    while (elapsed < lerpDuration) {
      elapsed += fw::Time::deltaTime();
      co_await fw::NextFrame{};
    }
  }
}
