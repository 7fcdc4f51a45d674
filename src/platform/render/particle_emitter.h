// A burst of round billboard particles (dust, sparks): a fixed pool of slots
// allocated once and reused, simulated on game time in Update and drawn by the
// renderer as camera-facing discs among the transparent things. Particles have
// no colliders and touch no game state; their randomness comes from the effects'
// own stream, so headless runs repeat them exactly. The particles live and die
// with the emitter's object, so a scene change clears them. Main thread only.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/draw_list.h"

namespace fw {

class ParticleEmitter : public Drawn<DrawKind::Particles> {
  FW_COMPONENT(ParticleEmitter)
 public:
  struct Particle {
    Vec3 position, velocity;
    float age = 0, life = 0, size = 0;
    bool alive = false;
  };

  static void Describe(TypeBuilder<ParticleEmitter>& t);

  int maxParticles = 32;  // the pool's slots; a burst beyond them reuses the oldest
  int burst = 12;         // particles of one burst at strength 1
  bool burstOnStart = true;
  // Scales a burst's count, speed and size (0..2); impacts set it before Start.
  float strength = 1;
  // The impact speed (m/s) that gives strength 1, for SetImpactSpeed.
  float fullStrengthSpeed = 4;
  float minStrength = 0.15f;  // weaker impacts emit nothing
  Vec3 direction{0, 1, 0};    // main direction of travel, world space
  float spread = 1;           // 0: along `direction` only; 1: a wide puff
  float speed = 2;            // m/s at strength 1
  float gravity = -3;         // m/s² along world y
  float drag = 2.5f;          // share of the speed lost per second
  float lifetime = 0.7f;      // seconds of game time, varied by ±25 %
  float size = 0.12f;         // diameter at birth (m), at strength 1
  float sizeEnd = 0.35f;      // diameter at the end of life
  Color color = Color::white();
  float shake = 0;  // main-camera shake amplitude (m) of a burst at strength 1
  float shakeSeconds = 0.2f;
  bool destroyWhenDone = true;  // the object goes once a burst has faded

  void SetImpactSpeed(float metresPerSecond);
  // Readies a copy kept by the effect pool for its next burst: no particles,
  // the authored strength, and switched off (not destroyed) once a burst has faded.
  void Rewind();
  // Emits `count` particles at the object's position (also for tests).
  void Emit(int count);
  void Simulate(float dt);

  const std::vector<Particle>& particles() const { return pool_; }
  int aliveCount() const;
  // The colour of a live particle now: `color` fading out over its life.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  std::vector<Particle> pool_;
  size_t next_ = 0;  // the slot the next particle takes
  bool emitted_ = false;
  bool pooled_ = false;
  float authoredStrength_ = 1;
};

}  // namespace fw
