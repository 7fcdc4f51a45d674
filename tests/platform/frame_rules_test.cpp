// The frame loop's written rules, one row each, named for the fault the row
// catches. Each row drives Recorders on a fresh headless engine and compares
// what they wrote (or what the engine shows) with what the rule demands.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs.h"
#include "platform/recorder.h"
#include "platform/time.h"
#include "test_support/engine_lab.h"

namespace {

using fw::testing::Journal;
using fw::testing::Recorder;
using Lines = std::vector<std::string>;

// Runs a table of frame-loop cases: each row pairs a lambda with the exact lines it must return,
// and one parameterized test calls the lambda and compares. The lambdas work through the fixture's
// public helpers, hang actions on Recorder callbacks, run frames at chosen clock times, then
// return journal lines or values read from the engine. Recorders share one journal, so it is
// emptied before a row and often again after set-up. The fixture and the row type refer to each
// other, hence this forward declaration.
class FrameRuleTest;

struct FrameRule {
  const char* fault;  // the row's name
  std::function<Lines(FrameRuleTest&)> run;
  Lines want;
};
void PrintTo(const FrameRule& rule, std::ostream* os) { *os << rule.fault; }

class FrameRuleTest : public fw::testing::EngineLab,
                      public ::testing::WithParamInterface<FrameRule> {
 protected:
  // Recorder is registered before a row loads a scene, since scene text refers to it by type name.
  void SetUp() override {
    EngineLab::SetUp();
    fw::ComponentRegistry::Global().Add<Recorder>();
    Journal().clear();
    NewEngine();
  }

 public:
  fw::Engine& E() { return *engine_; }
  Recorder& Made(const char* name, fw::Transform* parent = nullptr) {
    return *E().CreateObject(name, parent).AddComponent<Recorder>();
  }
  // One fixed step a frame.
  void Steps(int n) {
    // Times come from the frame count: frame 1 at 0.02 s, frame 2 at 0.04 s. Use it from a fresh
    // engine, as after frames of another length the first delta would not be one step.
    for (int i = 0; i < n; ++i) E().RunFrame((E().frameCount() + 1) * 0.02);
  }
  // Frames of 1/60 s, each headed by "frame N" in the journal.
  void MarkedFrames(int n) {
    for (int i = 0; i < n; ++i) {
      Journal().push_back(fmt::format("frame {}", E().frameCount() + 1));
      RunFrames(1);
    }
  }
  static Lines Containing(const std::string& part) {
    Lines out;
    for (const std::string& s : Journal())
      if (s.find(part) != std::string::npos) out.push_back(s);
    return out;
  }
  static fw::GameObject& Ground(fw::Engine& e) {
    // The box is 1 high and centred at y = -0.5, which puts its top at y = 0.
    fw::GameObject& g = e.CreateObject("Ground");
    g.transform().SetPosition({0, -0.5f, 0});
    g.AddComponent<fw::BoxCollider>()->SetSize({20, 1, 20});
    return g;
  }
  using EngineLab::RunFrames;
  using EngineLab::Trace;
  using EngineLab::WriteScene;
};

TEST_P(FrameRuleTest, Holds) {
  const FrameRule& rule = GetParam();
  EXPECT_EQ(rule.run(*this), rule.want);
}

const FrameRule kRules[] = {
    {"ObjectMadeInAFixedStepWaitsAFrameForItsStart",
     [](FrameRuleTest& t) {
       // Limits C to the first fixed step; later steps would each add another. The handler holds
       // this local by reference, so its frames must run before the lambda returns.
       bool made = false;
       t.Made("S").then["FixedUpdate"] = [&] {
         if (!std::exchange(made, true)) t.Made("C");
       };
       t.RunFrames(1);  // 1/60 s: no fixed step yet
       // Drops S's own start-up lines. The next frame reaches 0.0333 s, enough for one 0.02 s
       // step; C wakes inside it and must start before that frame's Update.
       Journal().clear();
       t.RunFrames(1);  // one step
       return Journal();
     },
     {"S.FixedUpdate", "C.Awake", "C.OnEnable", "C.Resume", "C.Start", "S.Update", "C.Update",
      "S.LateUpdate", "C.LateUpdate"}},

    {"RealDeltaRunsUncapped",
     [](FrameRuleTest& t) {
       t.RunFrames(1);
       t.E().RunFrame(5.0);  // a frame that took seconds (a debugger, a stall)
       // The gap of 4.9833 s is cut to 1/3 s for both deltas, so game time is 0.0167 + 0.3333 =
       // 0.3500.
       return Lines{fmt::format("{:.4f}", t.E().unscaledDeltaTime()),
                    fmt::format("{:.4f}", t.E().deltaTime()), fmt::format("{:.4f}", t.E().time())};
     },
     {"0.3333", "0.3333", "0.3500"}},

    {"DelayedCallsIgnoreTheirDueTime",
     [](FrameRuleTest& t) {
       Recorder& a = t.Made("A");
       Recorder& b = t.Made("B");
       Recorder& c = t.Made("C");
       Recorder& d = t.Made("D");
       t.RunFrames(1);
       // All but D fall due in frame 2; asked in the order A, B, C.
       a.Invoke(&Recorder::Later, 0.015f);
       // Counted from 0.0167 s, B and C fall due at 0.0267 and A at 0.0317, within frame 2's
       // 0.0333; D waits until 0.5167. Due time decides the order, and the tie between B and C
       // keeps the order of asking.
       b.Invoke(&Recorder::Later, 0.01f);
       c.Invoke(&Recorder::Later, 0.01f);
       d.Invoke(&Recorder::Later, 0.5f);
       Journal().clear();
       t.RunFrames(1);
       return FrameRuleTest::Containing("Invoked");
     },
     {"B.Invoked", "C.Invoked", "A.Invoked"}},

    {"QuitLeavesPreferencesUnsaved",
     [](FrameRuleTest& t) {
       Recorder& r = t.Made("P");
       r.then["Quit"] = [] { fw::Prefs::SetInt("quit", 1); };
       r.then["OnDestroy"] = [] { fw::Prefs::SetInt("destroy", 2); };
       t.RunFrames(1);
       // Both handlers set a preference while quitting, so the file has to be saved after
       // OnDestroy or "destroy" would be missing.
       t.E().Quit();
       std::ifstream in(t.E().config().dataDir / "prefs.json");
       if (!in) return Lines{"no file"};
       Lines out;
       nlohmann::json saved = nlohmann::json::parse(in);
       // A JSON object iterates in key order, so "destroy" comes before "quit" whichever was set
       // first.
       for (auto& [key, value] : saved.items()) out.push_back(key + " " + value.dump());
       return out;
     },
     {"destroy 2", "quit 1"}},

    {"RoutineResumesInTheFrameItWaited",
     [](FrameRuleTest& t) {
       Recorder& r = t.Made("R");
       // Keeps it to one routine, begun in frame 1's Update; its line must then fall under frame
       // 2.
       bool started = false;
       r.then["Update"] = [&] {
         if (!std::exchange(started, true)) r.StartCoroutine(r.WaitAFrame());
       };
       Journal().clear();
       t.MarkedFrames(3);
       Lines out;
       for (const std::string& s : Journal())
         if (s.starts_with("frame") || s.ends_with("Waited")) out.push_back(s);
       return out;
     },
     {"frame 1", "frame 2", "R.Waited", "frame 3"}},

    {"FindWithTagReturnsTheNewest",
     [](FrameRuleTest& t) {
       fw::Engine& e = t.E();
       fw::GameObject& first = e.CreateObject("A");
       e.CreateObject("B").SetTag("T");
       // Destroyed at once, so the place is free before C is made. A search by storage place would
       // then give C, B, D instead of the order of creation.
       e.DestroyImmediate(first);
       e.CreateObject("C").SetTag("T");  // takes A's freed place
       e.CreateObject("D").SetTag("T");
       Lines out = {e.FindWithTag("T")->name()};
       for (fw::GameObject* o : e.FindGameObjectsWithTag("T")) out.push_back(o->name());
       return out;
     },
     {"B", "B", "C", "D"}},

    {"ChildrenWakeBeforeTheirParents",
     [](FrameRuleTest& t) {
       auto node = [](const char* name, const std::string& children) {
         return fmt::format(R"({{"name": "{}", "components": [{{"type": "Recorder"}}],
                               "children": [{}]}})",
                            name, children);
       };
       // Deep enough to tell depth-first waking from level by level, which would put C2 ahead of
       // G1.
       t.WriteScene("Nest", node("P1", node("C1", node("G1", "")) + "," + node("C2", "")) + "," +
                                node("P2", ""));
       t.E().LoadSceneNow("Nest");
       return FrameRuleTest::Containing("Awake");
     },
     {"P1.Awake", "C1.Awake", "G1.Awake", "C2.Awake", "P2.Awake"}},

    {"WatchesMissTheValuesBetweenPhysicsSteps",
     [](FrameRuleTest& t) {
       t.Made("W");
       // The frame of 0.0667 s holds three steps of 0.02 s; a watch sampled once a frame would
       // trace only the 3.
       t.E().AddWatch("W:Recorder.steps");
       t.E().RunFrame(4 / 60.0);  // three fixed steps in one frame
       Lines out;
       for (const auto& line : t.Trace({"watch"})) out.push_back(line["value"].dump());
       return out;
     },
     {"1", "2", "3"}},

    {"ColliderDisabledInACallbackStillGetsNotices",
     [](FrameRuleTest& t) {
       fw::Engine& e = t.E();
       Recorder& ground = *FrameRuleTest::Ground(e).AddComponent<Recorder>();
       fw::GameObject& ball = e.CreateObject("Ball");
       ball.transform().SetPosition({0, 0.3f, 0});
       ball.AddComponent<fw::SphereCollider>()->SetRadius(0.25f);
       ball.AddComponent<fw::Rigidbody>();
       ball.AddComponent<Recorder>();
       // The ground's notice comes first (created first) and switches the ball's collider off.
       ground.then["Collision Ball"] = [&] {
         ball.GetComponent<fw::Collider>()->SetEnabled(false);
       };
       t.Steps(30);
       // The ball has a Recorder too, so a notice sent to it after its collider went off would
       // show up here as a second line.
       return FrameRuleTest::Containing("Collision");
     },
     {"Ground.Collision Ball"}},

    {"TouchEndsAsSoonAsThePairParts",
     [](FrameRuleTest& t) {
       t.WriteScene("Touch", R"(
           {"name": "Settings", "components": [{"type": "PhysicsSettings", "gravity": [0, 0, 0]}]},
           {"name": "Zone", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
                                           {"type": "Recorder"}]},
           {"name": "Ball", "position": [0, 1.2495, 0],
            "components": [{"type": "SphereCollider", "radius": 0.25}, {"type": "Rigidbody"}]})");
       fw::Engine& e = t.E();
       e.LoadSceneNow("Touch");
       fw::Transform& ball = e.Find("Ball")->transform();
       // Sunk 0.5 mm into the zone's top, then 4.5 mm above it, 3 cm above it, sunk again.
       for (float y : {1.2495f, 1.2545f, 1.28f, 1.2495f}) {
         // Without gravity the ball stays where it is put. The zone's top is at y = 1, so 1.2495 -
         // 0.25 = 0.9995 is just inside. The touch must survive the 4.5 mm gap but be over at 3
         // cm, which makes the last pass a new Enter.
         ball.SetPosition({0, y, 0});
         t.Steps(1);
         Journal().push_back("step");
       }
       Lines out;
       for (const std::string& s : Journal())
         if (s == "step" || s.starts_with("Zone.Trigger")) out.push_back(s);
       return out;
     },
     {"Zone.TriggerEnter Ball", "Zone.TriggerStay Ball", "step", "Zone.TriggerStay Ball", "step",
      "step", "Zone.TriggerEnter Ball", "Zone.TriggerStay Ball", "step"}},
};

// The fault doubles as the gtest parameter name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(FrameRules, FrameRuleTest, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.fault); });

}  // namespace
