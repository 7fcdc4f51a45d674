// The button press animation: an eased approach of the image's scale to its target.
#include "player/button_press.h"

#include "platform/time.h"

void ButtonPress::Describe(fw::TypeBuilder<ButtonPress>& t) {
  t.Field("buttonImage", &ButtonPress::buttonImage);
}

void ButtonPress::Start() {
  start = buttonImage->localScale();
  dest = start;
}

void ButtonPress::Update() {
  fw::Vec3 s = buttonImage->localScale();
  float share = fw::mathf::Clamp01(fw::Time::deltaTime() * kApproachRate);
  buttonImage->SetLocalScale(s + (dest - s) * share);
}
