// Particle bursts and camera shake: a fixed pool reused in turn, the same
// particles for the same seed, and no draw on the game's own random stream.
#include <gtest/gtest.h>

#include <vector>

#include "platform/camera.h"
#include "platform/random.h"
#include "platform/render/camera_shake.h"
#include "platform/render/particle_emitter.h"
#include "test_support/engine_lab.h"

namespace {

using fw::ParticleEmitter;

class ParticlesTest : public fw::testing::EngineLab {
 protected:
  // A scene with one emitter bursting at start, and a main camera that can shake.
  fw::Engine& Launch(const std::string& emitterFields, uint64_t seed = 1) {
    WriteScene(
        "Fx",
        R"({"name": "Puff", "position": [1, 2, 3], "components": [{"type": "ParticleEmitter")" +
            emitterFields + R"(}]},
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraShake"}]})");
    fw::EngineConfig c = Config();
    c.seed = seed;
    NewEngine(c);
    engine_->LoadSceneNow("Fx");
    return *engine_;
  }
  ParticleEmitter* Emitter() {
    fw::GameObject* o = engine_->Find("Puff");
    return o ? o->GetComponent<ParticleEmitter>() : nullptr;
  }
  // Every particle's position and size, live or not, in slot order.
  std::vector<float> Snapshot() {
    std::vector<float> out;
    for (const auto& p : Emitter()->particles())
      out.insert(out.end(),
                 {p.position.x, p.position.y, p.position.z, p.life, p.alive ? 1.f : 0.f});
    return out;
  }
};

TEST_F(ParticlesTest, TheSameSeedGivesTheSameBurstAndTheGameStreamIsUntouched) {
  Launch(R"(, "destroyWhenDone": false)", 7);
  RunFrames(10);
  std::vector<float> first = Snapshot();
  float gameDraw = engine_->random().value();

  Launch(R"(, "destroyWhenDone": false)", 7);
  RunFrames(10);
  EXPECT_EQ(Snapshot(), first);

  Launch(R"(, "destroyWhenDone": false)", 8);
  RunFrames(10);
  EXPECT_NE(Snapshot(), first);

  // A run with no effects at all draws the same first game value.
  WriteScene("Empty", "");
  fw::EngineConfig c = Config();
  c.seed = 7;
  NewEngine(c);
  engine_->LoadSceneNow("Empty");
  RunFrames(10);
  EXPECT_EQ(engine_->random().value(), gameDraw);
}

TEST_F(ParticlesTest, APoolReusesItsSlotsAndTheObjectGoesOnceTheBurstHasFaded) {
  Launch(R"(, "maxParticles": 4, "burst": 3, "lifetime": 0.5)");
  RunFrames(1);  // Start: a burst of 3
  ParticleEmitter* e = Emitter();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->aliveCount(), 3);
  e->Emit(3);  // two more than the free slot: the oldest are reused
  EXPECT_EQ(e->particles().size(), 4u);
  EXPECT_EQ(e->aliveCount(), 4);
  for (const auto& p : e->particles()) EXPECT_NEAR(p.position.y, 2, 0.2f);

  RunFrames(60);  // longer than any life (0.5 s ± 25 %)
  EXPECT_EQ(Emitter(), nullptr);
}

TEST_F(ParticlesTest, AnImpactScalesTheBurstAndTheShake) {
  struct Case {
    const char* name;
    float impactSpeed;
    int particles;
    bool shakes;
  } cases[] = {
      {"a brush below the threshold", 0.2f, 0, false},
      {"the full-strength speed", 4, 10, true},
      {"twice as hard, capped at double", 20, 20, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteScene(
        "Fx",
        R"({"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraShake"}]})");
    NewEngine().LoadSceneNow("Fx");
    fw::GameObject& o = engine_->CreateObject("Puff");
    ParticleEmitter& e = *o.AddComponent<ParticleEmitter>();  // a pool of 32
    e.burst = 10;
    e.fullStrengthSpeed = 4;
    e.shake = 0.1f;
    e.destroyWhenDone = false;
    e.SetImpactSpeed(k.impactSpeed);
    RunFrames(1);
    EXPECT_EQ(e.aliveCount(), k.particles);
    auto* shake = fw::Camera::main()->GetComponent<fw::CameraShake>();
    EXPECT_EQ(shake->amplitude() > 0, k.shakes);
  }
}

TEST_F(ParticlesTest, AShakeFadesOutAndAWeakerOneDoesNotCutAStrongOneShort) {
  Launch(R"(, "burstOnStart": false)");
  RunFrames(1);
  auto* shake = fw::Camera::main()->GetComponent<fw::CameraShake>();
  shake->Shake(0.2f, 0.5f);
  RunFrames(1);
  EXPECT_GT(std::abs(shake->offset().x) + std::abs(shake->offset().y), 0);
  shake->Shake(0.05f, 2);  // weaker than what is left: ignored
  RunFrames(30);           // 0.5 s: over
  EXPECT_EQ(shake->offset().x, 0);
  EXPECT_EQ(shake->offset().y, 0);
  EXPECT_EQ(shake->amplitude(), 0);
}

}  // namespace
