// The physics layer on Bullet: spring hinges, contact and trigger notices and
// their order, ray casts, the angular-speed cap, mass, drag, freezing, forces
// with substeps, and teleports through transforms. Worlds are built in code and
// stepped one fixed step per frame on the virtual clock.
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/trace.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"

namespace {

using fw::Vec3;

std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

// Records physics notices as "<kind> <receiver> <other>".
class NoticeRecorder : public fw::Component {
  FW_COMPONENT(NoticeRecorder)
 public:
  static void Describe(fw::TypeBuilder<NoticeRecorder>&) {}
  void OnCollisionEnter(const fw::Collision& c) override {
    collisions.push_back(c);
    Note("begin", c.gameObject->name());
  }
  void OnTriggerEnter(fw::Collider& other) override {
    ++enters;
    Note("enter", other.gameObject().name());
  }
  void OnTriggerStay(fw::Collider& other) override {
    ++stays;
    Note("stay", other.gameObject().name());
  }
  void Note(const char* kind, const std::string& other) {
    Journal().push_back(std::string(kind) + " " + gameObject().name() + " " + other);
  }
  std::vector<fw::Collision> collisions;
  int enters = 0;
  int stays = 0;
};

// Runs `action` once, at the first contact begin it receives.
class Reactor : public fw::Component {
  FW_COMPONENT(Reactor)
 public:
  static void Describe(fw::TypeBuilder<Reactor>&) {}
  void OnCollisionEnter(const fw::Collision&) override {
    if (auto a = std::exchange(action, nullptr)) a();
  }
  std::function<void()> action;
};

// Takes trigger stays only, and runs `action` at each.
class StayHook : public fw::Component {
  FW_COMPONENT(StayHook)
 public:
  static void Describe(fw::TypeBuilder<StayHook>&) {}
  void OnTriggerStay(fw::Collider&) override {
    ++stays;
    if (action) action();
  }
  int stays = 0;
  std::function<void()> action;
};

// Takes its notices through the class it derives from.
class DerivedRecorder : public NoticeRecorder {
  FW_COMPONENT(DerivedRecorder)
 public:
  static void Describe(fw::TypeBuilder<DerivedRecorder>&) {}
};

// Field reads in these tests never fail or refer to anything.
class NoContext : public fw::LoadContext {
 public:
  [[noreturn]] void Fail(const std::string& message) const override {
    throw std::runtime_error(message);
  }
  fw::GameObject* ResolvePath(std::string_view) const override { return nullptr; }
  std::filesystem::path AssetFile(std::string_view) const override { return {}; }
  fw::Prefab LoadPrefab(std::string_view) const override { return {}; }
};

class PhysicsTest : public fw::testing::EngineLab {
 protected:
  // Also called again by table tests: a fresh engine per case.
  void SetUp() override {
    EngineLab::SetUp();
    fw::ComponentRegistry::Global().Add<NoticeRecorder>();
    fw::ComponentRegistry::Global().Add<Reactor>();
    fw::ComponentRegistry::Global().Add<StayHook>();
    fw::ComponentRegistry::Global().Add<DerivedRecorder>();
    Journal().clear();
    steps_ = 0;
    NewEngine();
  }
  fw::Engine& E() { return *engine_; }

  // One frame per fixed step.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) E().RunFrame(++steps_ * 0.02);
  }
  void NoGravity() {
    auto* s = E().CreateObject("Settings").AddComponent<fw::PhysicsSettings>();
    SetField(*s, "gravity", {0, 0, 0});
  }
  // Sets a scene field through its declaration, as scene loading does.
  template <class T>
  void SetField(T& c, const char* field, const fw::Json& value) {
    const fw::TypeInfo* type = fw::ComponentRegistry::Global().Find(T::kTypeName);
    c.SetEnabled(false);
    type->FindField(field)->read(c, value, NoContext());
    c.SetEnabled(true);
  }

  // mass 0: static.
  fw::GameObject& Box(const char* name, Vec3 pos, Vec3 size, float mass,
                      fw::Transform* parent = nullptr) {
    fw::GameObject& o = E().CreateObject(name, parent);
    o.transform().SetLocalPosition(pos);
    o.AddComponent<fw::BoxCollider>()->SetSize(size);
    if (mass > 0) o.AddComponent<fw::Rigidbody>()->SetMass(mass);
    return o;
  }
  fw::GameObject& Ball(const char* name, Vec3 pos, float radius, float mass) {
    fw::GameObject& o = E().CreateObject(name);
    o.transform().SetPosition(pos);
    o.AddComponent<fw::SphereCollider>()->SetRadius(radius);
    if (mass > 0) o.AddComponent<fw::Rigidbody>()->SetMass(mass);
    return o;
  }
  fw::GameObject& Ground() { return Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, 0); }
  static NoticeRecorder* Record(fw::GameObject& o) { return o.AddComponent<NoticeRecorder>(); }
  static fw::Rigidbody& Rb(fw::GameObject& o) { return *o.GetComponent<fw::Rigidbody>(); }

  // A 1 m arm along +X from a world hinge at the origin about +Z.
  fw::HingeJoint& Arm(const char* name, fw::JointSpring spring) {
    fw::GameObject& arm = Box(name, {0.5f, 0, 0}, {1, 0.1f, 0.1f}, 1);
    auto* j = arm.AddComponent<fw::HingeJoint>();
    j->SetAnchor({-0.5f, 0, 0});
    j->SetAxis({0, 0, 1});
    j->SetUseSpring(true);
    j->SetSpring(spring);
    return *j;
  }

  int steps_ = 0;
};

float Wrap180(float deg) { return std::remainder(deg, 360.0f); }

TEST_F(PhysicsTest, SpringHingePullsTowardItsTargetAndHoldsIt) {
  struct Case {
    float target;
    bool limited;
    float expected;  // degrees; the limit wins over the target
  };
  const Case cases[] = {
      {45, false, 45},
      {-60, false, -60},
      {180, false, 180},  // on the wrap: must settle, not whirl
      {45, true, 10},     // limits -10..10
  };
  for (const Case& c : cases) {
    SetUp();
    NoGravity();
    fw::HingeJoint& j = Arm("Arm", {50, 2, c.target});
    if (c.limited) {
      j.SetUseLimits(true);
      j.SetLimits({-10, 10});
    }
    Steps(150);
    SCOPED_TRACE(c.target);
    EXPECT_NEAR(Wrap180(j.angle() - c.expected), 0, 1.5f);
    // A positive angle turns the arm about +Z by the right-hand rule.
    float rad = c.expected * fw::mathf::kDeg2Rad;
    Vec3 centre = j.transform().position();
    EXPECT_NEAR(centre.x, 0.5f * std::cos(rad), 0.02f);
    EXPECT_NEAR(centre.y, 0.5f * std::sin(rad), 0.02f);
    EXPECT_LT(Rb(j.gameObject()).angularVelocity().magnitude(), 0.1f);
  }
}

TEST_F(PhysicsTest, SpringHingeTurnsTheShortWayRoundToATargetAcrossTheWrap) {
  NoGravity();
  fw::HingeJoint& j = Arm("Arm", {50, 2, -80});
  Steps(150);
  ASSERT_NEAR(j.angle(), -80, 1.5f);
  j.SetSpring({50, 2, 170});  // 110 degrees away through -180, 250 through 0
  Steps(10);
  EXPECT_LT(j.angle(), -85);
  Steps(150);
  EXPECT_NEAR(Wrap180(j.angle() - 170), 0, 1.5f);
}

TEST_F(PhysicsTest, SpringHingeHoldsAgainstGravityAtAnyStiffnessAndGoesLimpAtZero) {
  // Far above the stability cap: capped, yet still read back as written.
  fw::HingeJoint& stiff = Arm("Stiff", {1e6f, 0, 0});
  fw::HingeJoint& firm = Arm("Firm", {200, 0, 0});
  firm.transform().SetPosition({0.5f, 0, 5});
  Steps(100);
  EXPECT_NEAR(stiff.angle(), 0, 3);
  EXPECT_NEAR(firm.angle(), 0, 3);
  EXPECT_NEAR(stiff.transform().position().x, 0.5f, 0.02f);
  EXPECT_EQ(stiff.spring().spring, 1e6f);

  stiff.SetSpring({0, 0, 0});
  Steps(25);                      // about a quarter swing
  EXPECT_LT(stiff.angle(), -60);  // swings down
  EXPECT_NEAR(firm.angle(), 0, 3);
}

TEST_F(PhysicsTest, ContactBeginsOncePerTouchAndAgainAfterABounce) {
  fw::GameObject& ground = Ground();
  fw::GameObject& ball = Ball("Ball", {0, 1, 0}, 0.25f, 1);
  NoticeRecorder* onGround = Record(ground);
  NoticeRecorder* onBall = Record(ball);
  Steps(100);  // falls, lands, rests
  ASSERT_EQ(onBall->collisions.size(), 1u);
  ASSERT_EQ(onGround->collisions.size(), 1u);

  const fw::Collision& b = onBall->collisions[0];
  EXPECT_EQ(b.collider, ground.GetComponent<fw::Collider>());
  EXPECT_EQ(b.gameObject, &ground);
  EXPECT_EQ(b.rigidbody, nullptr);
  EXPECT_NEAR(b.normal.y, 1, 1e-3f);      // towards the receiver
  EXPECT_GT(b.relativeVelocity.y, 3.5f);  // the ground rushing up at it
  EXPECT_NEAR(b.point.y, 0, 0.02f);
  const fw::Collision& g = onGround->collisions[0];
  EXPECT_EQ(g.collider, ball.GetComponent<fw::Collider>());
  EXPECT_EQ(g.rigidbody, &Rb(ball));
  EXPECT_NEAR(g.normal.y, -1, 1e-3f);

  Rb(ball).SetVelocity({0, 4, 0});
  Steps(100);
  EXPECT_EQ(onBall->collisions.size(), 2u);
  EXPECT_EQ(onGround->collisions.size(), 2u);
}

TEST_F(PhysicsTest, ContactBeginsWithinAMillimetreAndLastsUntilACentimetreApart) {
  NoGravity();
  Ground();
  fw::GameObject& ball = Ball("Ball", {0, 1, 0}, 0.5f, 1);
  NoticeRecorder* onBall = Record(ball);
  struct Row {
    float gap;   // metres between the ball and the ground, held for one step
    int begins;  // contact begins so far
  };
  const Row rows[] = {
      {0.005f, 0},   // near, but never touched: no begin
      {0.0005f, 1},  // within 1 mm: begins
      {0.005f, 1},   // drifts out to 5 mm: still the same touch
      {0.0095f, 1},  // just inside 1 cm: still touching
      {0.0005f, 1},  // back in: no second begin
      {0.015f, 1},   // beyond 1 cm: the touch ends
      {0.005f, 1},   // near again: not yet a touch
      {0.0005f, 2},  // within 1 mm: a new begin
  };
  for (const Row& r : rows) {
    ball.transform().SetPosition({0, 0.5f + r.gap, 0});
    Rb(ball).SetVelocity({});
    Steps(1);
    SCOPED_TRACE(r.gap);
    EXPECT_EQ(static_cast<int>(onBall->collisions.size()), r.begins);
  }
}

TEST_F(PhysicsTest, SpringCapUsesTheStepTheWorldIsSteppedWith) {
  // The arm's reduced inertia about its hinge: m r² + m (lx² + ly²) / 12.
  constexpr float kInertia = 0.25f + (1 + 0.01f) / 12;
  constexpr float kStep = 0.005f;
  auto angleAfter = [&](float spring) {
    SetUp();
    NoGravity();
    fw::HingeJoint& j = Arm("Arm", {spring, 0, 30});
    Rb(j.gameObject()).SetMaxAngularVelocity(1000);
    for (int i = 0; i < 4; ++i) E().physics().Step(kStep);
    return j.angle();
  };
  float capped = angleAfter(1e7f);
  float belowCap = angleAfter(0.98f * 0.25f * kInertia / (kStep * kStep));
  float atFixedStepCap = angleAfter(0.25f * kInertia / (0.02f * 0.02f));
  EXPECT_NEAR(capped, belowCap, 1);
  EXPECT_GT(std::fabs(capped - atFixedStepCap), 10);
}

TEST_F(PhysicsTest, ChildColliderJoinsTheBodyAndReportsAsItself) {
  Ground();
  fw::GameObject& chest = Box("Chest", {0, 1, 0}, {0.3f, 0.4f, 0.18f}, 0.5f);
  fw::GameObject& head = E().CreateObject("Head", &chest.transform());
  head.transform().SetLocalPosition({0, -0.5f, 0});  // below: it lands first
  head.AddComponent<fw::SphereCollider>()->SetRadius(0.11f);
  NoticeRecorder* onHead = Record(head);

  fw::RaycastHit hit;
  ASSERT_TRUE(fw::Physics::Raycast({{-5, 0.5f, 0}, {1, 0, 0}}, hit));
  EXPECT_EQ(hit.collider, head.GetComponent<fw::Collider>());
  EXPECT_EQ(hit.rigidbody, &Rb(chest));
  EXPECT_EQ(hit.transform, &chest.transform());
  EXPECT_NEAR(hit.distance, 5 - 0.11f, 1e-3f);

  Steps(30);
  ASSERT_FALSE(onHead->collisions.empty());
  EXPECT_EQ(onHead->collisions[0].gameObject->name(), "Ground");
  EXPECT_GT(head.transform().position().y, 0.09f);  // the head holds the body up
}

TEST_F(PhysicsTest, TriggerEntersOnceAndStaysEveryStepOnBothSides) {
  Ground();
  fw::GameObject& zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, 0);
  zone.GetComponent<fw::Collider>()->SetIsTrigger(true);
  fw::GameObject& ball = Ball("Ball", {0, 3, 0}, 0.25f, 1);
  NoticeRecorder* inZone = Record(zone);
  NoticeRecorder* onBall = Record(ball);

  Steps(60);  // falls through the trigger's top and lands inside it
  ASSERT_EQ(inZone->enters, 1);
  EXPECT_EQ(onBall->enters, 1);
  EXPECT_GT(ball.transform().position().y, 0.2f);  // stood on the ground, not the trigger
  int stays = inZone->stays;
  Steps(10);
  EXPECT_EQ(inZone->stays, stays + 10);
  EXPECT_EQ(onBall->stays, inZone->stays);
  EXPECT_EQ(inZone->enters, 1);
}

TEST_F(PhysicsTest, NoticesReachComponentsThatStartLateOrAreEnabledWhileTheStepsAreDelivered) {
  Ground();
  fw::GameObject& ball = Ball("Ball", {0, 0.25f, 0}, 0.25f, 1);  // created first: told first
  fw::GameObject& zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, 0);
  zone.GetComponent<fw::Collider>()->SetIsTrigger(true);
  Steps(10);  // resting in the zone with nobody listening

  // Start listening while the pair already touches: stays from the next step.
  auto* hook = ball.AddComponent<StayHook>();
  auto* inZone = zone.AddComponent<DerivedRecorder>();
  Steps(1);
  EXPECT_EQ(hook->stays, 1);
  EXPECT_EQ(inZone->stays, 1);
  EXPECT_EQ(inZone->enters, 0);  // the touch began before it listened

  // Disabled, then enabled by the ball's callback earlier in the same delivery.
  inZone->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(inZone->stays, 1);
  hook->action = [&] { inZone->SetEnabled(true); };
  Steps(1);
  EXPECT_EQ(inZone->stays, 2);
  EXPECT_EQ(hook->stays, 3);
}

TEST_F(PhysicsTest, OverlappingBoundsAloneAreNoTouch) {
  NoGravity();
  fw::GameObject& zone = Ball("Zone", {0, 0, 0}, 1, 0);
  zone.GetComponent<fw::Collider>()->SetIsTrigger(true);
  NoticeRecorder* inZone = Record(zone);
  // Inside the sphere's bounding box, outside the sphere.
  fw::GameObject& box = Box("Box", {0.85f, 0.85f, 0.85f}, {0.2f, 0.2f, 0.2f}, 1);
  Steps(20);
  EXPECT_EQ(inZone->stays, 0);
  box.transform().SetPosition({0.3f, 0.3f, 0.3f});
  Steps(2);
  EXPECT_EQ(inZone->enters, 1);
  EXPECT_EQ(inZone->stays, 2);
}

TEST_F(PhysicsTest, NoticesComeInContactTriggerEnterStayOrderByCreation) {
  fw::GameObject& ground = Ground();
  fw::GameObject& zone = Box("Zone", {0, 1, 0}, {6, 2, 6}, 0);
  zone.GetComponent<fw::Collider>()->SetIsTrigger(true);
  fw::GameObject& a = E().CreateObject("A");
  fw::GameObject& b = E().CreateObject("B");
  // B registers first; creation order decides all the same. Both rest on the ground.
  for (fw::GameObject* o : {&b, &a}) {
    o->transform().SetPosition({o == &a ? -1.0f : 1.0f, 0.24f, 0});
    o->AddComponent<fw::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    o->AddComponent<fw::Rigidbody>();
  }
  for (fw::GameObject* o : {&ground, &zone, &a, &b}) Record(*o);
  Steps(1);
  const std::vector<std::string> expected = {
      "begin Ground A", "begin Ground B", "begin A Ground", "begin B Ground",
      "enter Zone A",   "enter Zone B",   "enter A Zone",   "enter B Zone",
      "stay Zone A",    "stay Zone B",    "stay A Zone",    "stay B Zone",
  };
  EXPECT_EQ(Journal(), expected);
}

TEST_F(PhysicsTest, CallbacksMayDisableDestroyAndCreateWhilePendingNoticesStaySound) {
  // The ground's first notice (its begin with A) acts; the notices of that
  // step still pending follow in order.
  struct Row {
    const char* action;
    std::vector<std::string> expected;  // this step's notices after the first
  };
  const Row rows[] = {
      {"disable A's collider", {"begin Ground B", "begin B Ground"}},
      {"destroy A at once", {"begin Ground B", "begin B Ground"}},
      {"create C on the ground", {"begin Ground B", "begin A Ground", "begin B Ground"}},
  };
  for (const Row& r : rows) {
    SetUp();
    fw::GameObject& ground = Ground();
    fw::GameObject& a = Box("A", {-1, 0.24f, 0}, {0.5f, 0.5f, 0.5f}, 1);
    fw::GameObject& b = Box("B", {1, 0.24f, 0}, {0.5f, 0.5f, 0.5f}, 1);
    for (fw::GameObject* o : {&ground, &a, &b}) Record(*o);
    std::string action = r.action;
    ground.AddComponent<Reactor>()->action = [&, action] {
      if (action == "disable A's collider") a.GetComponent<fw::Collider>()->SetEnabled(false);
      if (action == "destroy A at once") E().DestroyImmediate(a);
      if (action == "create C on the ground")
        Record(Box("C", {3, 0.24f, 0}, {0.5f, 0.5f, 0.5f}, 1));
    };
    Steps(1);
    SCOPED_TRACE(r.action);
    std::vector<std::string> expected = {"begin Ground A"};
    expected.insert(expected.end(), r.expected.begin(), r.expected.end());
    EXPECT_EQ(Journal(), expected);
    Journal().clear();
    Steps(1);
    // Only a collider made in the callback begins at the next step.
    std::vector<std::string> next;
    if (std::string(r.action) == "create C on the ground")
      next = {"begin Ground C", "begin C Ground"};
    EXPECT_EQ(Journal(), next);
  }
}

TEST_F(PhysicsTest, RaycastAllReturnsHitsNearestFirst) {
  Box("Far", {0, 0, 10}, {1, 1, 1}, 0);
  Box("Near", {0, 0, 4}, {1, 1, 1}, 0);
  Box("Middle", {0, 0, 7}, {1, 1, 1}, 0);
  Box("Zone", {0, 0, 5.5f}, {1, 1, 1}, 0).GetComponent<fw::Collider>()->SetIsTrigger(true);
  fw::Ray ray{{0, 0, 0}, {0, 0, 5}};  // not unit length

  std::vector<std::string> names;
  std::vector<float> distances;
  for (const fw::RaycastHit& h : fw::Physics::RaycastAll(ray)) {
    names.push_back(h.collider->gameObject().name());
    distances.push_back(h.distance);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "Zone", "Middle", "Far"}));
  const std::vector<float> expected = {3.5f, 5, 6.5f, 9.5f};
  ASSERT_EQ(distances.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(distances[i], expected[i], 1e-3f);
  EXPECT_EQ(fw::Physics::RaycastAll(ray, 6).size(), 2u);

  fw::RaycastHit hit;
  ASSERT_TRUE(fw::Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Near");
  EXPECT_NEAR(hit.point.z, 3.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_FALSE(fw::Physics::Raycast({{0, 0, 0}, {0, 0, -1}}, hit));
  EXPECT_FALSE(fw::Physics::Raycast({{0, 0, 0}, {0, 0, 0}}, hit));
}

TEST_F(PhysicsTest, AngularSpeedIsCappedBeforeEachStep) {
  NoGravity();
  struct Case {
    float cap;  // < 0: the default
    float asked;
    float expected;
  };
  const Case cases[] = {{20, 500, 20}, {-1, 100, 7}, {30, 10, 10}};
  for (const Case& c : cases) {
    fw::GameObject& o = Ball("Spinner", {0, 0, 0}, 0.5f, 1);
    fw::Rigidbody& rb = Rb(o);
    rb.SetAngularDrag(0);
    if (c.cap >= 0) rb.SetMaxAngularVelocity(c.cap);
    rb.SetAngularVelocity({0, 0, c.asked});
    Steps(1);
    EXPECT_NEAR(rb.angularVelocity().magnitude(), c.expected, 1e-3f) << c.asked;
    E().DestroyImmediate(o);
  }
}

TEST_F(PhysicsTest, MassChangedAtRunTimeChangesTheInertia) {
  NoGravity();
  // Unit cubes on spring hinges through their centres: one step of spring
  // torque gives a spin inversely proportional to the inertia.
  std::vector<fw::HingeJoint*> joints;
  for (float mass : {1.0f, 1.0f, 100.0f}) {
    fw::GameObject& o = Box("Cube", {joints.size() * 3.0f, 0, 0}, {1, 1, 1}, mass);
    auto* j = o.AddComponent<fw::HingeJoint>();
    j->SetAxis({0, 0, 1});
    joints.push_back(j);
  }
  Steps(1);  // built with springs off
  Rb(joints[1]->gameObject()).SetMass(100);
  for (fw::HingeJoint* j : joints) {
    j->SetUseSpring(true);
    j->SetSpring({10, 0, 30});
  }
  Steps(1);
  float light = Rb(joints[0]->gameObject()).angularVelocity().z;
  float changed = Rb(joints[1]->gameObject()).angularVelocity().z;
  float heavy = Rb(joints[2]->gameObject()).angularVelocity().z;
  EXPECT_GT(light, 0.5f);
  EXPECT_NEAR(changed, heavy, std::fabs(heavy) * 1e-4f);
  EXPECT_NEAR(light / changed, 100, 10);
}

TEST_F(PhysicsTest, FreezePositionBitsClearOneAxisAtATime) {
  using C = fw::RigidbodyConstraints;
  fw::GameObject& o = Ball("Frozen", {0, 5, 0}, 0.5f, 2);
  fw::Rigidbody& rb = Rb(o);
  rb.SetConstraints(C::FreezePosition);
  rb.SetVelocity({1, 1, 1});
  rb.AddForce({4, 4, 4}, fw::ForceMode::Impulse);
  Steps(10);
  EXPECT_EQ(rb.position(), (Vec3{0, 5, 0}));
  EXPECT_EQ(rb.velocity(), Vec3::zero());

  rb.SetConstraints(rb.constraints() & ~C::FreezePositionY);
  Steps(10);
  EXPECT_LT(rb.position().y, 4.9f);  // falls
  rb.AddForce({4, 0, 4}, fw::ForceMode::Impulse);
  EXPECT_EQ(rb.velocity().x, 0);

  rb.SetConstraints(rb.constraints() & ~C::FreezePositionX);
  rb.AddForce({4, 0, 4}, fw::ForceMode::Impulse);
  EXPECT_EQ(rb.velocity().x, 2);  // J / m
  EXPECT_EQ(rb.velocity().z, 0);
  Steps(5);
  EXPECT_GT(rb.position().x, 0.1f);
  EXPECT_EQ(rb.position().z, 0);
}

TEST_F(PhysicsTest, DragSlowsByOneOverOnePlusDragTimesStepEachStep) {
  NoGravity();
  fw::Rigidbody& rb = Rb(Ball("Slider", {0, 0, 0}, 0.5f, 3));
  rb.SetDrag(1);
  rb.SetAngularDrag(2);
  rb.SetVelocity({10, 0, 0});
  rb.SetAngularVelocity({0, 5, 0});
  Steps(50);
  EXPECT_NEAR(rb.velocity().x, 10 * std::pow(1 / 1.02f, 50.0f), 1e-4f);
  EXPECT_NEAR(rb.angularVelocity().y, 5 * std::pow(1 / 1.04f, 50.0f), 1e-4f);
}

TEST_F(PhysicsTest, ForcesAndImpulsesGiveTheirVelocityWithAnySubstepCount) {
  for (int substeps : {1, 3, 4}) {
    SetUp();
    auto* s = E().CreateObject("Settings").AddComponent<fw::PhysicsSettings>();
    SetField(*s, "gravity", {0, 0, 0});
    SetField(*s, "substeps", substeps);
    fw::Rigidbody& pushed = Rb(Ball("Pushed", {0, 0, 0}, 0.5f, 2));
    fw::Rigidbody& kicked = Rb(Ball("Kicked", {5, 0, 0}, 0.5f, 2));
    Steps(1);
    pushed.AddForce({100, 0, 0});
    kicked.AddForce({0, 0, 3}, fw::ForceMode::Impulse);
    EXPECT_EQ(kicked.velocity().z, 1.5f);
    Steps(1);
    EXPECT_NEAR(pushed.velocity().x, 100 * 0.02f / 2, 1e-5f) << substeps;
    Steps(1);  // forces last one step only
    EXPECT_NEAR(pushed.velocity().x, 1, 1e-5f) << substeps;
  }
}

TEST_F(PhysicsTest, MovingAParentMovesTheBodiesAndCollidersUnderItKeepingVelocity) {
  NoGravity();
  fw::GameObject& rig = E().CreateObject("Rig");
  fw::GameObject& body = Box("Body", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 1, &rig.transform());
  Box("Wall", {3, 0, 0}, {1, 1, 1}, 0, &rig.transform());
  Rb(body).SetVelocity({0, 0, 5});
  Steps(10);
  ASSERT_NEAR(Rb(body).position().z, 1, 1e-4f);

  rig.transform().SetPosition({10, 0, 0});
  EXPECT_NEAR(Rb(body).position().x, 10, 1e-5f);
  EXPECT_EQ(Rb(body).velocity(), (Vec3{0, 0, 5}));
  fw::RaycastHit hit;
  EXPECT_TRUE(fw::Physics::Raycast({{13, 5, 0}, {0, -1, 0}}, hit));
  EXPECT_FALSE(fw::Physics::Raycast({{3, 5, 0}, {0, -1, 0}}, hit));
  Steps(10);
  EXPECT_NEAR(body.transform().position().x, 10, 1e-5f);
  EXPECT_NEAR(body.transform().position().z, 2, 1e-4f);

  rig.transform().SetLocalScale({2, 2, 2});  // the wall doubles, 6 m out
  ASSERT_TRUE(fw::Physics::Raycast({{16, 5, 0}, {0, -1, 0}}, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
}

TEST_F(PhysicsTest, ChildBodiesOfMovingParentBodiesAreWrittenUnderTheParentsNewPoses) {
  NoGravity();
  fw::GameObject& p1 = Box("P1", {0, 2, 0}, {0.2f, 0.2f, 0.2f}, 1);
  fw::GameObject& p2 = Box("P2", {0, -2, 0}, {0.2f, 0.2f, 0.2f}, 1);
  Rb(p1).SetVelocity({3, 0, 0});
  Rb(p1).SetAngularVelocity({0, 0, 2});
  Rb(p2).SetVelocity({0, 0, -2});
  // Children of the two parents interleaved in the write order.
  std::vector<fw::GameObject*> children;
  for (const char* name : {"A1", "B2", "C1", "D2"}) {
    fw::Transform* parent = name[1] == '1' ? &p1.transform() : &p2.transform();
    float x = name[0] == 'A' || name[0] == 'B' ? 1.0f : -1.0f;
    children.push_back(&Box(name, {x, 0, 0}, {0.2f, 0.2f, 0.2f}, 1, parent));
    Rb(*children.back()).SetVelocity({0, 1, 0});
  }
  for (int i = 0; i < 5; ++i) {
    Steps(1);
    for (fw::GameObject* c : children) {
      SCOPED_TRACE(c->name());
      Vec3 written = c->transform().position();
      Vec3 simulated = Rb(*c).position();
      EXPECT_NEAR(written.x, simulated.x, 1e-5f);
      EXPECT_NEAR(written.y, simulated.y, 1e-5f);
      EXPECT_NEAR(written.z, simulated.z, 1e-5f);
    }
  }
}

TEST_F(PhysicsTest, SameWorldGivesTheSameBits) {
  auto run = [&] {
    SetUp();
    Ground();
    Arm("Arm", {30, 0.5f, 20}).transform().SetPosition({0.5f, 2, 0});
    Rb(Box("Tumbler", {0.2f, 3, 0.1f}, {0.4f, 0.3f, 0.2f}, 1)).SetAngularVelocity({1, 2, 3});
    Steps(120);
    std::vector<float> state;
    for (const char* name : {"Arm", "Tumbler"}) {
      fw::Transform& t = E().Find(name)->transform();
      for (float v :
           {t.position().x, t.position().y, t.position().z, t.rotation().x, t.rotation().w})
        state.push_back(v);
    }
    return state;
  };
  std::vector<float> first = run();
  EXPECT_EQ(first, run());
}

TEST_F(PhysicsTest, SceneChangeBuildsAFreshWorldAndSurvivorsKeepTheirMotion) {
  WriteScene("Low", R"({"name": "Floor", "position": [0, -0.5, 0],
                        "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]})");
  WriteScene("High", R"({"name": "Shelf", "position": [0, 2.5, 0],
                         "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]})");
  E().LoadSceneNow("Low");
  fw::GameObject& survivor = Ball("Survivor", {0, 8, 0}, 0.25f, 1);
  E().DontDestroyOnLoad(survivor);
  Steps(10);
  Vec3 velocity = Rb(survivor).velocity();

  E().LoadSceneNow("High");
  EXPECT_EQ(Rb(survivor).velocity(), velocity);
  fw::RaycastHit hit;
  ASSERT_TRUE(fw::Physics::Raycast({{0, 10, 0}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Survivor");
  ASSERT_TRUE(fw::Physics::Raycast({{3, 10, 0}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Shelf");
  Steps(100);
  EXPECT_NEAR(survivor.transform().position().y, 3.25f, 0.01f);  // landed on the new shelf
}

TEST_F(PhysicsTest, BadValuesAreRefusedWithAClearError) {
  fw::Rigidbody& rb = Rb(Ball("Ball", {0, 0, 0}, 0.5f, 1));
  EXPECT_THROW(rb.SetMass(0), fw::SceneError);
  EXPECT_THROW(rb.SetDrag(-1), fw::SceneError);
  EXPECT_EQ(rb.mass(), 1);

  // Scene values out of range are refused when read (the scene builder's
  // table shows the file errors); a joint without a body is reported per
  // callback, and the world goes on.
  auto* s = E().CreateObject("Settings").AddComponent<fw::PhysicsSettings>();
  EXPECT_THROW(SetField(*s, "substeps", 0), std::runtime_error);
  E().CreateObject("Loose").AddComponent<fw::HingeJoint>();
  Steps(5);
  EXPECT_LT(rb.position().y, 0);  // default gravity kept
  E().trace().Flush();
  auto errors = Trace({"error"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0]["message"].get<std::string>().find("needs a Rigidbody"), std::string::npos);
}

}  // namespace
