// What the engine adds to a physics step: a ragdoll-sized world (10 bodies, 9
// spring hinges, a ground, a trigger) loaded from bench/ragdoll/scenes/Ragdoll.json
// and run through the engine, against the same bodies built with plain Bullet
// calls; then heap allocations per steady-state physics step and per frame.
// The output ends with "engine/raw step ratio: R" and "allocations per step: N".
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "support/allocation_counter.h"
#include "support/raw_bullet.h"
#include "support/raw_hinge.h"
#include "test_support/temp_dir.h"

namespace {

constexpr float kStep = fw::Engine::kFixedStep;
constexpr int kWarmup = 100;
// The folder is taken from this source file's own path, so the program needs the source tree in
// place when it runs.
const std::filesystem::path kAssets = std::filesystem::path(__FILE__).parent_path() / "ragdoll";

// The spring target every joint gets at a step: both worlds write the same.
float Target(size_t joint, float phase, float amplitude) {
  // The joint's index shifts the wave, so the joints move out of step: with amplitude 40 and phase
  // 0, joint 0 gets 0 degrees and joint 1 about 33.7.
  return amplitude * std::sin(2 * phase + static_cast<float>(joint));
}

// Rewrites every spring target on each physics step, as the figure's controller does.
class SpringDriver : public fw::Component {
  FW_COMPONENT(SpringDriver)
 public:
  // RawWorld reads the same "amplitude" key from the scene file, which keeps the two worlds'
  // targets equal.
  static void Describe(fw::TypeBuilder<SpringDriver>& t) {
    t.Field("amplitude", &SpringDriver::amplitude);
  }
  float amplitude = 40;  // degrees

  // Looks at direct children only and keeps their order. A joint's place in joints_ is its index
  // for Target, so it has to match the order in which RawWorld adds its joints from the same list
  // of children.
  void Start() override {
    for (fw::Transform* part : transform().children())
      if (auto* j = part->gameObject().GetComponent<fw::HingeJoint>()) joints_.push_back(j);
  }
  // The phase moves on before the targets are computed, as in RawWorld::Step; the other order
  // would put the two worlds one step apart.
  void FixedUpdate() override {
    phase_ += kStep;
    for (size_t i = 0; i < joints_.size(); ++i) {
      // The spring is copied, changed and set back whole, so its other values stay as they were
      // loaded.
      fw::JointSpring s = joints_[i]->spring();
      s.targetPosition = Target(i, phase_, amplitude);
      joints_[i]->SetSpring(s);
    }
  }

 private:
  std::vector<fw::HingeJoint*> joints_;
  float phase_ = 0;
};

// ---------------------------------------------------------------- the engine world

class EngineWorld {
 public:
  EngineWorld() {
    fw::EngineConfig c;
    c.assets = kAssets;
    c.dataDir = dir_.path();
    engine_ = std::make_unique<fw::Engine>(c);
    engine_->LoadSceneNow("Ragdoll");
  }
  // A frame holding exactly one physics step.
  void Frame() { engine_->RunFrame(++frames_ * static_cast<double>(kStep)); }
  // Steps the physics world directly, without RunFrame, so that its allocations can be told apart
  // from those of a whole frame.
  void PhysicsStep() {
    engine_->physics().Step(kStep);
    engine_->physics().DispatchNotices();
  }

 private:
  // Declared before engine_, so the folder exists before the engine is built and outlives it on
  // destruction.
  fw::testing::TempDir dir_;
  std::unique_ptr<fw::Engine> engine_;
  // Frame multiplies this count by the step instead of summing steps, so rounding errors do not
  // build up in the clock.
  long frames_ = 0;
};

// ---------------------------------------------------------------- the raw world

btVector3 Vec(const nlohmann::json& v) {
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// The scene file's bodies built by hand, in the order the engine adds them.
class RawWorld {
 public:
  RawWorld() {
    raw_.world.setGravity({0, -9.81f, 0});
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(kAssets / "scenes/Ragdoll.json"));
    for (const auto& o : scene["objects"]) {
      // Bullet pairs two objects only if each one's group is in the other's mask. The figure's
      // bodies (group 1, mask -1) therefore meet both the ground (group 2, mask 9) and the zone
      // (group 4, mask 1), while those two ignore each other.
      if (o["name"] == "Ground") AddStatic(o, 2, 1 | 8, 0);
      if (o["name"] == "Zone") AddStatic(o, 4, 1, btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    // The figure is found by position, so it must stay the fourth object in the scene file.
    const auto& figure = scene["objects"][3];
    amplitude_ = figure["components"][0]["amplitude"];
    const auto& parts = figure["children"];
    for (const auto& p : parts) AddBody(p);
    // A second pass, because a joint looks up both its bodies by name and takes its frame from
    // their starting poses.
    for (const auto& p : parts)
      for (const auto& c : p["components"])
        if (c["type"] == "HingeJoint") AddJoint(p, c);
  }

  void Step() {
    phase_ += kStep;
    for (size_t i = 0; i < raw_.joints.size(); ++i) {
      fw::bench::RawHinge& j = raw_.joints[i];
      // Index 5 is the constraint's third rotation axis. The false keeps Bullet from lowering the
      // stiffness by itself. The target goes in as radians with its sign turned: 40 degrees
      // becomes about -0.698.
      j.constraint->setStiffness(5, j.stiffness, false);
      j.constraint->setDamping(5, 0, true);
      j.constraint->setEquilibriumPoint(5, -Target(i, phase_, amplitude_) * SIMD_RADS_PER_DEG);
    }
    for (auto& b : raw_.bodies) {  // drag 0, angular drag 0.05, cap 7 rad/s
      // The drag divides instead of subtracting, so it can never reverse the spin. The cap comes
      // after it and keeps the direction: a speed of 10 is scaled by 0.7 to 7.
      btVector3 w = b->getAngularVelocity() * (1 / (1 + 0.05f * kStep));
      if (w.length() > 7) w *= 7 / w.length();
      b->setAngularVelocity(w);
      // The product is taken per component, so a factor of (0, 1, 0) clears the X and Z velocity
      // and keeps Y.
      b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
    }
    // With one substep as long as the step itself, each call advances the simulation by exactly
    // one step.
    raw_.world.stepSimulation(kStep, 1, kStep);
    for (size_t i = 0; i < raw_.bodies.size(); ++i) poses_[i] = raw_.bodies[i]->getWorldTransform();
    touching_ = 0;
    // A manifold can keep points that are still slightly apart, so only those at distance zero or
    // below count as touching.
    for (int m = 0; m < raw_.dispatcher.getNumManifolds(); ++m) {
      btPersistentManifold* mf = raw_.dispatcher.getManifoldByIndexInternal(m);
      for (int p = 0; p < mf->getNumContacts(); ++p)
        touching_ += mf->getContactPoint(p).getDistance() <= 0;
    }
  }

 private:
  btCollisionShape* Box(const nlohmann::json& size) {
    // Bullet takes half extents: a box of size 2 is built with 1. The shape is owned by
    // raw_.shapes, and the returned pointer stays valid as that list grows.
    raw_.shapes.push_back(std::make_unique<btBoxShape>(Vec(size) * 0.5f));
    return raw_.shapes.back().get();
  }

  void AddStatic(const nlohmann::json& o, int group, int mask, int flags) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(Box(o["components"][0]["size"]));
    obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), Vec(o["position"])));
    obj->setFriction(0.9f);
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | flags);
    raw_.world.addCollisionObject(obj.get(), group, mask);
    raw_.statics.push_back(std::move(obj));
  }

  void AddBody(const nlohmann::json& p) {
    btCollisionShape* shape = nullptr;
    float mass = 1;
    btVector3 factor(1, 1, 1);
    for (const auto& c : p["components"]) {
      if (c["type"] == "BoxCollider") shape = Box(c["size"]);
      if (c["type"] == "Rigidbody") {
        mass = c["mass"];
        // The presence of "constraints" is enough to freeze X and Z; its value is not read.
        if (c.contains("constraints")) factor = {0, 1, 0};  // X and Z frozen
      }
    }
    if (p.contains("children")) {  // the head joins the chest's compound
      const auto& head = p["children"][0];
      // The compound only points to its child shapes, so the box, the sphere and the compound are
      // all kept in raw_.shapes.
      auto compound = std::make_unique<btCompoundShape>();
      compound->addChildShape(btTransform::getIdentity(), shape);
      raw_.shapes.push_back(
          std::make_unique<btSphereShape>(head["components"][0]["radius"].get<float>()));
      compound->addChildShape(btTransform(btQuaternion::getIdentity(), Vec(head["position"])),
                              raw_.shapes.back().get());
      raw_.shapes.push_back(std::move(compound));
      shape = raw_.shapes.back().get();
    }
    btVector3 inertia;
    // Computed once the shape is final, so that the head counts towards the inertia.
    shape->calculateLocalInertia(mass, inertia);
    auto b = std::make_unique<btRigidBody>(mass, nullptr, shape, inertia);
    b->setWorldTransform(btTransform(btQuaternion::getIdentity(), Vec(p["position"])));
    // Bodies never fall asleep, so a figure at rest still costs a full step.
    b->setActivationState(DISABLE_DEACTIVATION);
    b->setFriction(0.9f);
    b->setLinearFactor(factor);
    raw_.world.addRigidBody(b.get(), 1, -1);
    // Taken before the push, so the size is the new body's index. poses_ grows with bodies, which
    // lets Step use one index for both.
    index_[p["name"]] = raw_.bodies.size();
    raw_.bodies.push_back(std::move(b));
    poses_.emplace_back();
  }

  void AddJoint(const nlohmann::json& p, const nlohmann::json& h) {
    // Drops the seven characters of the prefix: "Figure/Chest" gives "Chest".
    std::string parent = h["connectedBody"]["ref"].get<std::string>().substr(7);  // "Figure/"
    btRigidBody& a = *raw_.bodies[index_[parent]];
    btRigidBody& b = *raw_.bodies[index_[p["name"]]];
    // The anchor is moved from the body's space to the world's. The axis can be used as it stands
    // because bodies are created without rotation.
    btTransform frame =
        fw::bench::HingeFrame(b.getWorldTransform() * Vec(h["anchor"]), Vec(h["axis"]));
    std::optional<fw::bench::HingeLimits> limits;
    if (h.value("useLimits", false)) limits = {h["limits"]["min"], h["limits"]["max"]};
    fw::bench::RawHinge j =
        fw::bench::MakeRawHinge(a, b, frame, limits, h["spring"]["spring"], kStep);
    // The true turns off collisions between the two bodies the hinge links.
    raw_.world.addConstraint(j.constraint.get(), true);
    raw_.joints.push_back(std::move(j));
  }

  std::map<std::string, size_t> index_;
  std::vector<btTransform> poses_;
  float amplitude_ = 0;
  float phase_ = 0;
  int touching_ = 0;
  fw::bench::RawBullet raw_;
};

// ---------------------------------------------------------------- benchmarks

void BM_RawStep(benchmark::State& state) {
  RawWorld w;
  for (int i = 0; i < kWarmup; ++i) w.Step();
  for (auto _ : state) w.Step();
}
// The iteration count is fixed and each repetition builds a new world, so both benchmarks time the
// same stretch, steps 101 to 3100.
BENCHMARK(BM_RawStep)->Iterations(3000)->Repetitions(7)->Unit(benchmark::kMicrosecond);

void BM_EngineStep(benchmark::State& state) {
  EngineWorld w;
  for (int i = 0; i < kWarmup; ++i) w.Frame();
  for (auto _ : state) w.Frame();
}
BENCHMARK(BM_EngineStep)->Iterations(3000)->Repetitions(7)->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each repetition's seconds per iteration.
class Recorder : public benchmark::ConsoleReporter {
 public:
  // Aggregate rows such as the mean are skipped. The accumulated time covers the whole run, hence
  // the division, and function_name lacks the suffixes for iterations and repetitions, so Median
  // can look it up by plain name.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration)
        seconds[r.run_name.function_name].push_back(r.real_accumulated_time /
                                                    static_cast<double>(r.iterations));
  }
  // Sorts the stored values in place and takes the middle one, the fourth of seven. A benchmark
  // that did not run, for instance because of a filter, gives NAN, which carries into the printed
  // ratio.
  double Median(const std::string& name) {
    std::vector<double>& v = seconds[name];
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::map<std::string, std::vector<double>> seconds;
};

struct Allocations {
  double total;   // per call
  double bullet;  // of which Bullet's own
};

// Allocations per call over a window, after a warm-up long enough for the
// simulation to have met its usual contacts (containers grow only then).
template <class F>
Allocations AllocationsPerCall(F&& f) {
  constexpr int kSettle = 3000, kWindow = 3000;
  for (int i = 0; i < kSettle; ++i) f();
  // The counters are running totals, so the window's share is the difference: 6000 more over 3000
  // calls gives 2 per call.
  long long total = fw::bench::Allocations(), bullet = fw::bench::BulletAllocations();
  for (int i = 0; i < kWindow; ++i) f();
  return {static_cast<double>(fw::bench::Allocations() - total) / kWindow,
          static_cast<double>(fw::bench::BulletAllocations() - bullet) / kWindow};
}

}  // namespace

int main(int argc, char** argv) {
  // Component types have to be registered before an EngineWorld loads its scene.
  fw::RegisterPlatformComponents(fw::ComponentRegistry::Global());
  fw::ComponentRegistry::Global().Add<SpringDriver>();
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  double raw = recorder.Median("BM_RawStep");
  double engine = recorder.Median("BM_EngineStep");
  RawWorld rawWorld;
  EngineWorld engineWorld;
  Allocations rawAllocs = AllocationsPerCall([&] { rawWorld.Step(); });
  // The same engine world serves both measurements, so the frames are counted after 6000 direct
  // physics steps.
  Allocations stepAllocs = AllocationsPerCall([&] { engineWorld.PhysicsStep(); });
  Allocations frameAllocs = AllocationsPerCall([&] { engineWorld.Frame(); });
  std::printf("raw Bullet step: %.1f us (median of 7 x 3000 steps)\n", raw * 1e6);
  std::printf("engine frame with one physics step: %.1f us\n", engine * 1e6);
  for (auto [name, a] :
       {std::pair{"raw Bullet step", rawAllocs}, std::pair{"engine physics step", stepAllocs},
        std::pair{"engine frame", frameAllocs}})
    std::printf("heap allocations per %s: %g (Bullet's own: %g)\n", name, a.total, a.bullet);
  std::printf("engine/raw step ratio: %.2f\n", engine / raw);
  // This is the figure for a whole engine frame, not the one for PhysicsStep alone.
  std::printf("allocations per step: %g\n", frameAllocs.total);
  return 0;
}
