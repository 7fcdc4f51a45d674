// Body-part contacts and the contact count rule.
#include "player/collision_check.h"

#include "platform/physics/collider.h"
#include "player/player_bf.h"

namespace {
constexpr int kCountLimit = 70;
}

void CollisionCheck::Describe(fw::TypeBuilder<CollisionCheck>& t) {
  t.Field("shinCrash", &CollisionCheck::shinCrash);
}

void CollisionCheck::Start() {
  pp = gameObject().GetComponentInParent<PlayerBF>();
  *count = 0;
}

void CollisionCheck::OnCollisionEnter(const fw::Collision& collision) {
  // Tested before the increment: the count must already be 71, so the 72nd contact is the first
  // that can crash the figure this way.
  if (*count > kCountLimit) CrashShin();
  ++*count;
  const std::string& tag = collision.gameObject->tag();
  if (tag == "Environment" && !*PlayerBF::fallen) {
    const std::string& name = gameObject().name();
    if (name == "shin_L" || name == "shin_R") {
      // The mark also exempts this shin from the count rule in CrashShin from its next contact on.
      shinCrash = true;  // shins may touch the ground
      return;
    }
    *PlayerBF::land = true;
    pp->CrashLanded();
  } else if (tag == "killer") {
    // Repeated contacts are harmless here, as CrashLanded returns at once when the figure has
    // fallen or landed.
    pp->CrashLanded();
  }
}

void CollisionCheck::CrashShin() {
  if (shinCrash) return;
  *PlayerBF::land = true;
  pp->CrashLanded();
}
