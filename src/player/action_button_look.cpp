// The action button's colour: dimmed, ready pulse, refused flash.
#include "player/action_button_look.h"

#include <algorithm>

#include "level/game_manager.h"
#include "platform/time.h"
#include "player/player_bf.h"

namespace {

fw::Color Mix(fw::Color a, fw::Color b, float t) {
  return {fw::mathf::Lerp(a.r, b.r, t), fw::mathf::Lerp(a.g, b.g, t), fw::mathf::Lerp(a.b, b.b, t),
          fw::mathf::Lerp(a.a, b.a, t)};
}

}  // namespace

void ActionButtonLook::Describe(fw::TypeBuilder<ActionButtonLook>& t) {
  t.Field("buttonImage", &ActionButtonLook::buttonImage);
}

void ActionButtonLook::Start() {
  // Every tint is mixed from this saved colour, not from the image's current one, so dimming and
  // flashes never build up from frame to frame.
  own_ = buttonImage->color;
  PlayerBF::OnPressIgnored->Add(this, &ActionButtonLook::Refuse);
  Update();
}

void ActionButtonLook::OnDestroy() {
  PlayerBF::OnPressIgnored->Remove(this, &ActionButtonLook::Refuse);
}

void ActionButtonLook::Update() {
  // Unscaled time keeps the flashes at their real length while a crash runs the game at half
  // speed.
  float dt = fw::Time::unscaledDeltaTime();
  GameManager* controller = GameManager::instance->get();
  bool ready = controller && controller->canPress;
  // Only the change from not ready to ready starts a pulse, not each ready frame.
  if (ready && !ready_) pulse_ = kPulseSeconds;
  ready_ = ready;
  fw::Color c = own_;
  if (!ready) c = {own_.r * kDimmed, own_.g * kDimmed, own_.b * kDimmed, own_.a};
  if (pulse_ > 0) {
    // The white share starts at 0.6 and fades to 0: with 0.175 s of 0.35 left it is 0.3.
    c = Mix(c, fw::Color::white(), pulse_ / kPulseSeconds * 0.6f);
    pulse_ = std::max(0.0f, pulse_ - dt);
  }
  // Mixed last, so a fresh refusal shows full grey even during a pulse.
  if (refused_ > 0) {
    c = Mix(c, kGrey, refused_ / kRefusedSeconds);
    refused_ = std::max(0.0f, refused_ - dt);
  }
  buttonImage->color = c;
}
