// Foot contacts: landing or deadly ground.
#include "player/foot.h"

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "player/player_bf.h"

void Foot::Describe(fw::TypeBuilder<Foot>& t) { t.Field("thud", &Foot::thud); }

void Foot::OnCollisionEnter(const fw::Collision& collision) {
  const std::string& tag = collision.gameObject->tag();
  if (tag == "Killer") {
    Thud();
    PlayerBF* player = gameObject().GetComponentInParent<PlayerBF>();
    if (!player) throw fw::SceneError("a Foot must sit under a PlayerBF");
    player->CrashLanded();
  } else if (tag == "Environment") {
    *PlayerBF::land = true;
    Thud();
  }
}

void Foot::Thud() {
  fw::GameObject& effect = fw::Instantiate(thud, transform().position(), fw::Quat::identity());
  fw::Destroy(effect, 1);
}
