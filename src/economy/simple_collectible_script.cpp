// The pickup's spin and its collection.
#include "economy/simple_collectible_script.h"

#include "economy/coin_manager.h"
#include "level/game_manager.h"
#include "level/level_replay.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/render/effect_pool.h"
#include "platform/time.h"

namespace {

constexpr int32_t kCoinPickupPay = 10;

}  // namespace

void SimpleCollectibleScript::Describe(fw::TypeBuilder<SimpleCollectibleScript>& t) {
  t.Field("CollectibleType", &SimpleCollectibleScript::CollectibleType)
      .Field("rotate", &SimpleCollectibleScript::rotate)
      .Field("rotationSpeed", &SimpleCollectibleScript::rotationSpeed)
      .Field("collectSound", &SimpleCollectibleScript::collectSound)
      .Field("collectEffect", &SimpleCollectibleScript::collectEffect);
}

void SimpleCollectibleScript::Start() {
  if (collectEffect) fw::EffectPool::Current().Reserve(collectEffect, 1);
}

void SimpleCollectibleScript::Update() {
  if (!rotate) return;
  fw::Transform& tf = transform();
  tf.SetRotation(fw::Quat::AngleAxis(rotationSpeed * fw::Time::deltaTime(), fw::Vec3::up()) *
                 tf.rotation());
}

void SimpleCollectibleScript::OnTriggerEnter(fw::Collider& other) {
  if (other.gameObject().CompareTag("Player")) Collect();
}

void SimpleCollectibleScript::Collect() {
  fw::Vec3 at = transform().position();
  // Free-standing: neither the sound manager's slot limit nor its mute applies.
  if (collectSound) fw::AudioSource::PlayClipAtPoint(collectSound, at, 1);
  if (collectEffect) fw::EffectPool::Current().Play(collectEffect, at, fw::Quat::identity());
  (*GameManager::instance)->CollectStars();
  if (CollectibleType == CollectibleTypes::Type1) {
    // A replay shows the pickup but pays nothing: the attempt it shows was paid already.
    if (!LevelReplay::Playing()) Yarrow::CoinManager::Instance()->AddCoins(kCoinPickupPay);
  } else {
    fw::Log::Info("Do NoType Command");
  }
  // Marked now, so a second player collider in the same step collects nothing.
  fw::Destroy(gameObject());
}
