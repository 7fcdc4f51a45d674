// The effect pool: ready copies reused in turn, a second copy for an overlap,
// and a reused copy that bursts, shakes and goes exactly as a fresh one would.
#include "platform/render/effect_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/render/camera_shake.h"
#include "platform/render/particle_emitter.h"
#include "test_support/engine_lab.h"

namespace {

using fw::EffectPool;
using fw::GameObject;
using fw::ParticleEmitter;
using fw::Quat;
using fw::Vec3;

class EffectPoolTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    // A puff that goes once faded, and a timed dust cloud of two emitters that
    // does not go by itself (its copies are ended after a second).
    WriteAsset("prefabs/puff.json", R"({"name": "Puff", "components": [{"type": "ParticleEmitter",
      "maxParticles": 6, "burst": 5, "lifetime": 0.3}]})");
    WriteAsset("prefabs/dust.json", R"({"name": "Dust", "children": [
      {"name": "A", "components": [{"type": "ParticleEmitter", "maxParticles": 8, "burst": 6,
        "lifetime": 0.4, "shake": 0.1, "destroyWhenDone": false}]},
      {"name": "B", "components": [{"type": "ParticleEmitter", "maxParticles": 4, "burst": 4,
        "lifetime": 0.5, "fullStrengthSpeed": 2, "destroyWhenDone": false}]}]})");
    WriteScene("Fx", R"({"name": "Cam", "tag": "MainCamera",
      "components": [{"type": "Camera"}, {"type": "CameraShake"}]})");
  }
  EffectPool& Launch() {
    fw::EngineConfig c = Config();
    c.seed = 5;
    NewEngine(c);
    engine_->LoadSceneNow("Fx");
    return EffectPool::Current();
  }
  fw::Prefab Load(const char* path) { return engine_->LoadPrefab(path); }
};

TEST_F(EffectPoolTest, AReadyCopyIsReusedAndAnOverlapGetsASecondOne) {
  EffectPool& pool = Launch();
  fw::Prefab puff = Load("prefabs/puff.json");
  pool.Reserve(puff, 1);
  ASSERT_EQ(pool.copies(puff), 1);
  EXPECT_EQ(engine_->Find("Puff"), nullptr);  // a ready copy is not on show

  GameObject& first = pool.Play(puff, {1, 0, 0}, Quat::identity());
  RunFrames(30);  // 0.5 s: faded and put back
  EXPECT_FALSE(first.activeSelf());
  GameObject& again = pool.Play(puff, {2, 0, 0}, Quat::identity());
  EXPECT_EQ(&again, &first);
  GameObject& overlap = pool.Play(puff, {3, 0, 0}, Quat::identity());
  EXPECT_NE(&overlap, &first);
  EXPECT_EQ(pool.copies(puff), 2);
  RunFrames(1);
  EXPECT_EQ(first.GetComponent<ParticleEmitter>()->aliveCount(), 5);
  EXPECT_EQ(overlap.GetComponent<ParticleEmitter>()->aliveCount(), 5);

  // The copies belong to the scene: a new one starts with none.
  engine_->LoadSceneNow("Fx");
  EXPECT_EQ(pool.copies(puff), 0);
  pool.Play(puff, {}, Quat::identity());
  EXPECT_EQ(pool.copies(puff), 1);
}

// Each frame: every particle of the effect on show (slot order), the camera's
// shake, and whether the effect is on show.
struct Look {
  std::vector<float> particles;
  float shake = 0;
  bool shown = false;
  bool operator==(const Look&) const = default;
};

TEST_F(EffectPoolTest, AReusedCopyLooksAndEndsAsAFreshCopyDoes) {
  // The same plays, with fresh copies destroyed after a second, then with the pool.
  auto run = [&](bool pooled) {
    EffectPool& pool = Launch();
    fw::Prefab dust = Load("prefabs/dust.json");
    if (pooled) pool.Reserve(dust, 1);
    std::vector<Look> looks;
    GameObject* shown = nullptr;
    for (int frame = 0; frame < 150; ++frame) {
      // Plays at 0, 1.5 s (the first copy back by then) and 2 s (overlapping).
      if (frame == 0 || frame == 90 || frame == 120) {
        Vec3 at{static_cast<float>(frame), 1, 0};
        shown = pooled ? &pool.Play(dust, at, Quat::identity(), 1)
                       : &engine_->Instantiate(dust, at, Quat::identity());
        if (!pooled) engine_->Destroy(*shown, 1);
        // A hard impact first, the authored strength after.
        if (frame == 0)
          shown->transform()
              .Find("B")
              ->gameObject()
              .GetComponent<ParticleEmitter>()
              ->SetImpactSpeed(3);
      }
      RunFrames(1);
      Look look;
      look.shown = engine_->Find("Dust") != nullptr;
      if (look.shown)
        for (const char* part : {"Dust/A", "Dust/B"})
          for (const auto& p : engine_->Find(part)->GetComponent<ParticleEmitter>()->particles())
            look.particles.insert(look.particles.end(), {p.position.x, p.position.y, p.size, p.life,
                                                         p.alive ? 1.f : 0.f});
      look.shake = engine_->Find("Cam")->GetComponent<fw::CameraShake>()->offset().x;
      looks.push_back(look);
    }
    return looks;
  };
  std::vector<Look> fresh = run(false), pooled = run(true);
  ASSERT_EQ(pooled.size(), fresh.size());
  for (size_t f = 0; f < fresh.size(); ++f) ASSERT_EQ(pooled[f], fresh[f]) << "frame " << f;
  EXPECT_TRUE(fresh[30].shown);
  EXPECT_FALSE(fresh[70].shown);
}

// Copies reserved in one order and played in the other start in the order
// played, as fresh copies would: each burst draws its own numbers from the stream.
TEST_F(EffectPoolTest, CopiesBurstInTheOrderTheyArePlayed) {
  auto run = [&](bool pooled) {
    EffectPool& pool = Launch();
    fw::Prefab puff = Load("prefabs/puff.json"), dust = Load("prefabs/dust.json");
    if (pooled) {
      pool.Reserve(puff, 1);
      pool.Reserve(dust, 1);
    }
    for (const fw::Prefab* p : {&dust, &puff})
      pooled ? pool.Play(*p, {}, Quat::identity()) : engine_->Instantiate(*p, {}, Quat::identity());
    RunFrames(1);
    std::vector<float> out;
    for (const char* name : {"Puff", "Dust/A", "Dust/B"})
      for (const auto& p : engine_->Find(name)->GetComponent<ParticleEmitter>()->particles())
        out.insert(out.end(), {p.velocity.x, p.velocity.y, p.velocity.z, p.life});
    return out;
  };
  EXPECT_EQ(run(true), run(false));
}

}  // namespace
