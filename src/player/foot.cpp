// Foot contacts: landing or deadly ground.
#include "player/foot.h"

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/effect_pool.h"
#include "platform/render/particle_emitter.h"
#include "player/player_bf.h"

namespace {

// A foot's puffs in flight at once: a landing may bounce it down twice within one puff's second.
constexpr int kReadyThuds = 2;
constexpr float kThudSeconds = 1;

}  // namespace

void Foot::Describe(fw::TypeBuilder<Foot>& t) { t.Field("thud", &Foot::thud); }

void Foot::Start() {
  if (thud) fw::EffectPool::Current().Reserve(thud, kReadyThuds);
}

void Foot::OnCollisionEnter(const fw::Collision& collision) {
  const std::string& tag = collision.gameObject->tag();
  if (tag == "Killer") {
    Thud(collision);
    PlayerBF* player = gameObject().GetComponentInParent<PlayerBF>();
    if (!player) throw fw::SceneError("a Foot must sit under a PlayerBF");
    player->CrashLanded();
  } else if (tag == "Environment") {
    *PlayerBF::land = true;
    Thud(collision);
  }
}

void Foot::Thud(const fw::Collision& collision) {
  fw::GameObject& effect = fw::EffectPool::Current().Play(thud, transform().position(),
                                                          fw::Quat::identity(), kThudSeconds);
  // The puff (and its shake) grows with how hard the foot came down.
  if (auto* dust = effect.GetComponent<fw::ParticleEmitter>())
    dust->SetImpactSpeed(collision.relativeVelocity.magnitude());
}
