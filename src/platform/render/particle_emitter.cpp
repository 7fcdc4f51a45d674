// Particle bursts: pooled slots, a plain Euler step with drag and gravity.
#include "platform/render/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render/camera_shake.h"
#include "platform/render/effects_random.h"
#include "platform/time.h"

namespace fw {

// Carries a burst from birth to fade-out: Awake sizes the pool, Start turns strength into a
// particle count for Emit, and Update moves and ages the live slots, then retires the object once
// none is left. Slots are reused as a ring through next_, and the alive flag alone marks one in
// use. Awake must run before Emit, which adds no particles to an empty pool, and an impact's
// strength must be set before Start.
void ParticleEmitter::Describe(TypeBuilder<ParticleEmitter>& t) {
  t.Field("maxParticles", &ParticleEmitter::maxParticles)
      .Field("burst", &ParticleEmitter::burst)
      .Field("burstOnStart", &ParticleEmitter::burstOnStart)
      .Field("strength", &ParticleEmitter::strength)
      .Field("fullStrengthSpeed", &ParticleEmitter::fullStrengthSpeed)
      .Field("minStrength", &ParticleEmitter::minStrength)
      .Field("direction", &ParticleEmitter::direction)
      .Field("spread", &ParticleEmitter::spread)
      .Field("speed", &ParticleEmitter::speed)
      .Field("gravity", &ParticleEmitter::gravity)
      .Field("drag", &ParticleEmitter::drag)
      .Field("lifetime", &ParticleEmitter::lifetime)
      .Field("size", &ParticleEmitter::size)
      .Field("sizeEnd", &ParticleEmitter::sizeEnd)
      .Field("color", &ParticleEmitter::color)
      .Field("shake", &ParticleEmitter::shake)
      .Field("shakeSeconds", &ParticleEmitter::shakeSeconds)
      .Field("destroyWhenDone", &ParticleEmitter::destroyWhenDone);
}

void ParticleEmitter::Awake() {
  pool_.assign(static_cast<size_t>(std::max(0, maxParticles)), Particle{});
  // Start overwrites strength with its clamped or zeroed value, so Rewind needs this copy to
  // restore it.
  authoredStrength_ = strength;
}

void ParticleEmitter::Rewind() {
  std::fill(pool_.begin(), pool_.end(), Particle{});
  next_ = 0;
  emitted_ = false;
  strength = authoredStrength_;
  pooled_ = true;
}

void ParticleEmitter::Start() {
  if (!burstOnStart) return;
  strength = mathf::Clamp(strength, 0, 2);
  // Too weak a burst gets count 0 but still goes through Emit, which sets emitted_, so Update can
  // retire the object.
  if (strength < minStrength) strength = 0;
  Emit(static_cast<int>(std::lround(static_cast<float>(burst) * strength)));
  if (shake > 0 && strength > 0) CameraShake::ShakeMain(shake * strength, shakeSeconds);
}

void ParticleEmitter::SetImpactSpeed(float metresPerSecond) {
  strength = fullStrengthSpeed > 0 ? metresPerSecond / fullStrengthSpeed : 1;
}

void ParticleEmitter::Emit(int count) {
  emitted_ = true;
  if (pool_.empty()) return;
  Random& random = EffectsRandom();
  Vec3 origin = transform().position();
  Vec3 main = direction.normalized();
  // Strength 0, 1 and 2 give scales 0.5, 1 and 1.5, so weak bursts stay visible.
  float scale = 0.5f + 0.5f * std::max(strength, 0.0f);
  for (int i = 0; i < count; ++i) {
    Vec3 r{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
    Vec3 dir = (main * (1 - spread) + r.normalized() * spread).normalized();
    Particle& p = pool_[next_];
    next_ = (next_ + 1) % pool_.size();
    p.alive = true;
    p.age = 0;
    p.life = lifetime * random.Range(0.75f, 1.25f);
    p.position = origin;
    p.velocity = dir * (speed * scale * random.Range(0.6f, 1.0f));
    p.size = size * scale;
  }
}

void ParticleEmitter::Simulate(float dt) {
  // Held at 0 so that a long step stops a particle instead of reversing it: drag 2.5 over 0.5 s
  // would give -0.25.
  float keep = std::max(0.0f, 1 - drag * dt);
  for (Particle& p : pool_) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= p.life) {
      p.alive = false;
      continue;
    }
    p.velocity = p.velocity * keep + Vec3{0, gravity * dt, 0};
    p.position += p.velocity * dt;
  }
}

void ParticleEmitter::Update() {
  Simulate(Time::deltaTime());
  // Without emitted_, an emitter with burstOnStart off would be retired on its first Update,
  // before anything called Emit.
  if (!destroyWhenDone || !emitted_ || aliveCount() > 0) return;
  if (pooled_)
    gameObject().SetActive(false);
  else
    Destroy(gameObject());
}

int ParticleEmitter::aliveCount() const {
  return static_cast<int>(
      std::count_if(pool_.begin(), pool_.end(), [](const Particle& p) { return p.alive; }));
}

Color ParticleEmitter::ColorOf(const Particle& p) const {
  float u = p.life > 0 ? mathf::Clamp01(p.age / p.life) : 1;
  return {color.r, color.g, color.b, color.a * (1 - u) * (1 - u)};
}

float ParticleEmitter::SizeOf(const Particle& p) const {
  float u = p.life > 0 ? mathf::Clamp01(p.age / p.life) : 1;
  // Emit stored size times its scale, so dividing recovers that scale: at strength 2 it is 1.5,
  // and a sizeEnd of 0.35 ends at 0.525.
  float s = size > 0 ? p.size / size : 1;  // the burst's own scale
  return (size + (sizeEnd - size) * u) * s;
}

}  // namespace fw
