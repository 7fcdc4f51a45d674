// A level attempt in the "Game" scene, measured on the main thread's CPU clock:
// from the creation of the scene to the win's scene load (level 0 played with
// its winning script from tests/fixtures/wins/), in game seconds per CPU second,
// beside the bound that plain Bullet steps of the same bodies allow; the scene's
// physics step (every FixedUpdate, the step, its notices) against a plain step;
// and heap allocations per physics step while playing.
#include <btBulletDynamicsCommon.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "boot/register_components.h"
#include "level/game_manager.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs_store.h"
#include "support/allocation_counter.h"
#include "support/raw_bullet.h"
#include "support/raw_hinge.h"

namespace {

namespace fs = std::filesystem;

constexpr float kStep = fw::Engine::kFixedStep;
constexpr int kAttempts = 5;
const fs::path kScript =
    fs::path(__FILE__).parent_path().parent_path() / "tests/fixtures/wins/level_00.txt";

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Counts the physics steps of the scene it is added to.
class StepCounter : public fw::Component {
  FW_COMPONENT(StepCounter)
 public:
  static void Describe(fw::TypeBuilder<StepCounter>&) {}
  void FixedUpdate() override { ++steps; }
  long steps = 0;
};

std::unique_ptr<fw::Engine> OpenGame() {
  fw::EngineConfig c;
  c.assets = FW_SOURCE_ASSETS;
  auto engine = std::make_unique<fw::Engine>(c);
  fw::Log::SetEnabled(false);
  engine->prefs().SetInt("SelectedLevel", 0);
  // A player who has played before: the first coin of all stores a new key
  // (one allocation an install).
  engine->prefs().SetInt("Fennwick_COINS", 0);
  engine->LoadSceneNow("Game");
  return engine;
}

// ---------------------------------------------------------------- one attempt

struct Attempt {
  double gameSeconds = 0, cpuSeconds = 0;
  double stepFrameSeconds = 0,
         plainFrameSeconds = 0;         // mean CPU time of frames with and without a step
  double allocationsPerStep = 0;        // while playing
  double allocationsPerPlainFrame = 0;  // frames in play without a physics step
  double bulletAllocationsPerStep = 0;  // of allocationsPerStep, Bullet's own
  // Steps in play, and those whose frame allocated more than a frame without a step does.
  long steps = 0, allocatingSteps = 0;
  bool won = false;
};

// `timeFrames`: each frame on the CPU clock too (two clock reads a frame, left
// out of the attempts whose rate is reported).
Attempt PlayAttempt(const std::string& scriptText, bool timeFrames) {
  std::istringstream in(scriptText);
  fw::app::InputScript script = fw::app::InputScript::Parse(in, kScript.string());
  Attempt a;
  double start = ThreadSeconds();
  std::unique_ptr<fw::Engine> engine = OpenGame();
  StepCounter* counter = engine->CreateObject("Steps").AddComponent<StepCounter>();
  double stepTime = 0, plainTime = 0;
  long stepFrames = 0, plainFrames = 0, steps = 0;
  long long stepAllocs = 0, plainAllocs = 0, bulletAllocs = 0;
  std::vector<long long> stepFrameAllocs;
  for (int frame = 1; frame <= 60 * 30 && engine->activeSceneName() == "Game"; ++frame) {
    script.Play(*engine, frame);
    GameManager* gm = GameManager::instance->get();
    bool playing = gm && gm->canPress && !gm->GameEndWin;
    long before = counter ? counter->steps : 0;
    long long allocs = fw::bench::Allocations(), bullet = fw::bench::BulletAllocations();
    double t0 = timeFrames ? ThreadSeconds() : 0;
    engine->RunFrame(fw::app::FrameRealTime(frame));
    double spent = timeFrames ? ThreadSeconds() - t0 : 0;
    if (engine->activeSceneName() != "Game") break;  // the win scene is loaded: the attempt ends
    long ran = counter->steps - before;
    if (!playing) continue;
    (ran > 0 ? stepTime : plainTime) += spent;
    (ran > 0 ? stepAllocs : plainAllocs) += fw::bench::Allocations() - allocs;
    bulletAllocs += fw::bench::BulletAllocations() - bullet;
    if (ran > 0) stepFrameAllocs.push_back(fw::bench::Allocations() - allocs);
    (ran > 0 ? stepFrames : plainFrames) += 1;
    steps += ran;
  }
  a.cpuSeconds = ThreadSeconds() - start;
  a.gameSeconds = engine->time();
  a.won = engine->activeSceneName() == "GameWin";
  a.stepFrameSeconds = stepTime / std::max(1L, stepFrames);
  a.plainFrameSeconds = plainTime / std::max(1L, plainFrames);
  double plainAllocsPerFrame = static_cast<double>(plainAllocs) / std::max(1L, plainFrames);
  a.allocationsPerPlainFrame = plainAllocsPerFrame;
  a.allocationsPerStep =
      (static_cast<double>(stepAllocs) - plainAllocsPerFrame * static_cast<double>(stepFrames)) /
      static_cast<double>(std::max(1L, steps));
  a.bulletAllocationsPerStep =
      static_cast<double>(bulletAllocs) / static_cast<double>(std::max(1L, steps));
  a.steps = steps;
  for (long long n : stepFrameAllocs)
    a.allocatingSteps += static_cast<double>(n) > plainAllocsPerFrame;
  return a;
}

// ---------------------------------------------------------------- the same bodies, plain Bullet

btVector3 Bt(fw::Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(fw::Quat q) { return {q.x, q.y, q.z, q.w}; }
btTransform Pose(const fw::Transform& t) { return btTransform(Bt(t.rotation()), Bt(t.position())); }

// The live scene's bodies, colliders and hinges rebuilt with plain Bullet calls,
// stepped as the scene's world is (same substeps and solver iterations), with
// every spring held at its target.
class PlainWorld {
 public:
  explicit PlainWorld(fw::Engine& e) {
    fw::WorldSettings settings;
    for (fw::Component* c : e.liveComponents())
      if (auto* s = dynamic_cast<fw::PhysicsSettings*>(c)) settings = s->settings();
    raw_.world.setGravity(Bt(settings.gravity));
    raw_.world.getSolverInfo().m_numIterations = settings.solverIterations;
    substeps_ = settings.substeps;
    friction_ = settings.friction;
    for (fw::Component* c : e.liveComponents())
      if (auto* rb = dynamic_cast<fw::Rigidbody*>(c)) AddBody(*rb);
    for (fw::Component* c : e.liveComponents())
      if (auto* col = dynamic_cast<fw::Collider*>(c); col && !col->attachedRigidbody())
        AddStatic(*col);
    for (fw::Component* c : e.liveComponents())
      if (auto* j = dynamic_cast<fw::HingeJoint*>(c)) AddJoint(*j);
  }

  void Step() {
    for (fw::bench::RawHinge& j : raw_.joints) {
      j.constraint->setStiffness(5, j.stiffness, false);
      j.constraint->setDamping(5, 0, true);
      j.constraint->setEquilibriumPoint(5, 0);
    }
    raw_.world.stepSimulation(kStep, substeps_, kStep / static_cast<float>(substeps_));
  }

 private:
  std::unique_ptr<btCollisionShape> Shape(const fw::Collider& c) {
    fw::Vec3 s = c.transform().lossyScale();
    if (auto* box = dynamic_cast<const fw::BoxCollider*>(&c))
      return std::make_unique<btBoxShape>(Bt(fw::Scale(box->size(), s)) * 0.5f);
    if (auto* sphere = dynamic_cast<const fw::SphereCollider*>(&c))
      return std::make_unique<btSphereShape>(sphere->radius() * std::max({s.x, s.y, s.z}));
    throw std::runtime_error("the bench builds boxes and spheres only");
  }

  void AddBody(fw::Rigidbody& rb) {
    auto compound = std::make_unique<btCompoundShape>();
    btTransform inverse = Pose(rb.transform()).inverse();
    for (fw::Component* c : rb.gameObject().engine().liveComponents()) {
      auto* col = dynamic_cast<fw::Collider*>(c);
      if (!col || col->attachedRigidbody() != &rb || col->isTrigger()) continue;
      btTransform local = inverse * Pose(col->transform());
      local.setOrigin(local * Bt(col->center()));
      raw_.shapes.push_back(Shape(*col));
      compound->addChildShape(local, raw_.shapes.back().get());
    }
    btVector3 inertia;
    compound->calculateLocalInertia(rb.mass(), inertia);
    auto body = std::make_unique<btRigidBody>(rb.mass(), nullptr, compound.get(), inertia);
    raw_.shapes.push_back(std::move(compound));
    body->setWorldTransform(Pose(rb.transform()));
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setFriction(friction_);
    raw_.world.addRigidBody(body.get());
    index_[&rb] = body.get();
    raw_.bodies.push_back(std::move(body));
  }

  void AddStatic(fw::Collider& c) {
    auto obj = std::make_unique<btCollisionObject>();
    raw_.shapes.push_back(Shape(c));
    obj->setCollisionShape(raw_.shapes.back().get());
    btTransform pose = Pose(c.transform());
    pose.setOrigin(pose * Bt(c.center()));
    obj->setWorldTransform(pose);
    obj->setFriction(friction_);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    raw_.world.addCollisionObject(obj.get());
    raw_.statics.push_back(std::move(obj));
  }

  void AddJoint(fw::HingeJoint& h) {
    btRigidBody& b = *index_.at(h.GetComponent<fw::Rigidbody>());
    btRigidBody& a = *index_.at(h.connectedBody());
    btTransform frame =
        fw::bench::HingeFrame(Pose(h.transform()) * Bt(h.anchor()),
                              Bt(h.transform().TransformDirection(h.axis())).normalized());
    std::optional<fw::bench::HingeLimits> limits;
    if (h.useLimits()) limits = {h.limits().min, h.limits().max};
    fw::bench::RawHinge j = fw::bench::MakeRawHinge(a, b, frame, limits, h.spring().spring, kStep);
    raw_.world.addConstraint(j.constraint.get(), true);
    raw_.joints.push_back(std::move(j));
  }

  std::map<const fw::Rigidbody*, btRigidBody*> index_;
  int substeps_ = 1;
  float friction_ = 0.9f;
  fw::bench::RawBullet raw_;
};

// Seconds of CPU time per plain step, after the figure has settled on its feet.
double PlainStepSeconds() {
  std::unique_ptr<fw::Engine> engine = OpenGame();
  engine->RunFrame(1 / 60.0);  // the figure stands on the spawn point
  PlainWorld plain(*engine);
  constexpr int kSettle = 100, kSteps = 1500;
  for (int i = 0; i < kSettle; ++i) plain.Step();
  double t0 = ThreadSeconds();
  for (int i = 0; i < kSteps; ++i) plain.Step();
  return (ThreadSeconds() - t0) / kSteps;
}

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  fw::ComponentRegistry& r = fw::ComponentRegistry::Global();
  fw::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
  r.Add<StepCounter>();
  std::ifstream in(kScript);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "level_bench: cannot read %s\n", kScript.string().c_str());
    return 1;
  }

  std::vector<double> rates, stepFrames, plainFrames, allocs, plainSteps;
  Attempt last;
  for (int i = 0; i < kAttempts; ++i) {
    Attempt a = PlayAttempt(text.str(), false);
    Attempt timed = PlayAttempt(text.str(), true);
    if (!a.won || !timed.won) {
      std::fprintf(stderr, "level_bench: the winning script did not win\n");
      return 1;
    }
    rates.push_back(a.gameSeconds / a.cpuSeconds);
    stepFrames.push_back(timed.stepFrameSeconds);
    plainFrames.push_back(timed.plainFrameSeconds);
    allocs.push_back(a.allocationsPerStep);
    plainSteps.push_back(PlainStepSeconds());
    last = a;
    std::printf("attempt %d: %.2f game s in %.3f CPU s\n", i + 1, a.gameSeconds, a.cpuSeconds);
  }
  double rate = Median(rates), plainStep = Median(plainSteps);
  double bound = kStep / plainStep;
  // A frame with a step costs the frame's other work plus the step.
  double gameStep = Median(stepFrames) - Median(plainFrames);
  std::printf("plain Bullet step of the same bodies: %.1f us\n", plainStep * 1e6);
  std::printf("scene frame with a step: %.1f us, without: %.1f us\n", Median(stepFrames) * 1e6,
              Median(plainFrames) * 1e6);
  // What allocates in play comes in bursts: a routine frame of a size not used
  // before, a pool outgrown, Bullet's caches the first time two bodies touch.
  std::printf("steps in play whose frame allocated: %ld of %ld\n", last.allocatingSteps,
              last.steps);
  std::printf("allocations per frame in play without a step: %.2f\n",
              last.allocationsPerPlainFrame);
  std::printf("level game-s per CPU-s: %.1f\n", rate);
  std::printf("raw physics bound: %.1f\n", bound);
  std::printf("fraction of bound: %.2f\n", rate / bound);
  std::printf("game/raw step ratio: %.2f\n", gameStep / plainStep);
  std::printf("allocations per step in play: %.2f\n", Median(allocs));
  std::printf("of which Bullet's own: %.2f\n", last.bulletAllocationsPerStep);
  return 0;
}
