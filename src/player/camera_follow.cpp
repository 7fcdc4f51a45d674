// The follow camera's placement and aim.
#include "player/camera_follow.h"

void CameraFollow::Describe(fw::TypeBuilder<CameraFollow>& t) {
  t.Field("followPoint", &CameraFollow::followPoint)
      .Field("pointer", &CameraFollow::pointer)
      .Field("player", &CameraFollow::player);
}

void CameraFollow::Start() {
  if (followPoint) start = followPoint->position();
}

void CameraFollow::Update() {
  // The start position cancels out, so the camera sits on the follow point itself, apart from
  // rounding.
  transform().SetPosition(start + (followPoint->position() - start));
  fw::Vec3 p = player->position();
  fw::Vec3 q = pointer->position();
  // Aiming comes after the move, since the direction depends on where the camera now stands.
  transform().LookAt(p + (q - p) * 0.5f);
}
