// Registers the player figure's components.
#include "player/action_button_look.h"
#include "player/button_jump.h"
#include "player/button_press.h"
#include "player/camera_follow.h"
#include "player/collision_check.h"
#include "player/flips.h"
#include "player/foot.h"
#include "player/foot_checker.h"
#include "player/player_bf.h"
#include "player/player_control.h"

// Adds each component type to the registry passed in. A further player component needs its header
// included above and its own Add line here.
void RegisterPlayerComponents(fw::ComponentRegistry& r) {
  r.Add<PlayerBF>();
  r.Add<Flips>();
  r.Add<Foot>();
  r.Add<FootChecker>();
  r.Add<CollisionCheck>();
  r.Add<ButtonJump>();
  r.Add<ButtonPress>();
  r.Add<ActionButtonLook>();
  r.Add<PlayerControl>();
  r.Add<CameraFollow>();
}
