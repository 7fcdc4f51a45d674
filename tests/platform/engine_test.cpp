// The frame loop's contract: callback order, destruction, scene changes,
// background loads, delayed calls and routines on the virtual clock.
#include "platform/engine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/recorder.h"
#include "platform/shared.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"

namespace {

using fw::testing::Journal;
using fw::testing::Recorder;

enum SpoilerHow { kDestroyImmediate, kDestroy, kDeactivate };

}  // namespace

// A specialization of a template in fw cannot be declared inside the unnamed namespace, so that
// namespace is closed for it and opened again. It stands ahead of Spoiler because it has to be
// declared before anything uses EnumMembers<SpoilerHow>. A value added after kDeactivate needs
// `last` moved with it.
template <>
struct fw::EnumMembers<SpoilerHow> {
  static constexpr int first = kDestroyImmediate, last = kDeactivate;
};

namespace {

// In its Awake, ends its own object in the way `how` names.
class Spoiler : public fw::Component {
  FW_COMPONENT(Spoiler)
 public:
  using How = SpoilerHow;
  static void Describe(fw::TypeBuilder<Spoiler>& t) { t.Field("how", &Spoiler::how); }
  How how = kDestroy;
  // Spoiler is listed first in the scene's object, so this runs while the Recorder beside it and
  // the child below have not yet woken.
  void Awake() override {
    if (how == kDestroyImmediate) fw::DestroyImmediate(gameObject());
    if (how == kDestroy) fw::Destroy(gameObject());
    if (how == kDeactivate) gameObject().SetActive(false);
  }
};

class EngineTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    fw::ComponentRegistry::Global().Add<Recorder>();
    fw::ComponentRegistry::Global().Add<Spoiler>();
    // The journal is global and outlives an engine, so notes from an earlier test would otherwise
    // count in this one.
    Journal().clear();
  }
  // Runs frames until frame `n` (real time n/60).
  void RunTo(fw::Engine& e, int n) {
    while (e.frameCount() < n) e.RunFrame((e.frameCount() + 1) / 60.0);
  }
  // rfind with position 0 matches at the start of the note alone, so this is a prefix test; the
  // notes keep their journal order.
  std::vector<std::string> Only(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& s : Journal())
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }
};

TEST_F(EngineTest, FirstFrameRunsCallbacksInContractOrder) {
  fw::Engine& e = NewEngine();
  auto& o = e.CreateObject("A");
  o.AddComponent<Recorder>()->label = "a";  // label is set after Awake, so Awake reads "r"
  RunTo(e, 1);                              // 1/60 s: no fixed step yet
  RunTo(e, 2);                              // 2/60 s = 0.033: one fixed step
  // A fixed step is 0.02 s, so frame 1 (0.017 s) has none and frame 2 (0.033 s) has one, ahead of
  // its Update. Notes made before the label was set carry the object's name, "A".
  std::vector<std::string> want = {"A.Awake",       "A.OnEnable", "A.Resume",
                                   "a.Start",       "a.Update",   "a.LateUpdate",
                                   "a.FixedUpdate", "a.Update",   "a.LateUpdate"};
  EXPECT_EQ(Journal(), want);
}

// Takes every callback through the class it derives from.
class RecorderHeir : public Recorder {
  FW_COMPONENT(RecorderHeir)
 public:
  static void Describe(fw::TypeBuilder<RecorderHeir>&) {}
};

TEST_F(EngineTest, CallbacksInheritedFromAComponentBaseAreCalledLikeOwnOnes) {
  fw::Engine& e = NewEngine();
  e.CreateObject("A").AddComponent<RecorderHeir>();
  RunTo(e, 2);
  std::vector<std::string> want = {"A.Awake",       "A.OnEnable", "A.Resume",
                                   "A.Start",       "A.Update",   "A.LateUpdate",
                                   "A.FixedUpdate", "A.Update",   "A.LateUpdate"};
  EXPECT_EQ(Journal(), want);
}

TEST_F(EngineTest, EndOfFrameDestructionLetsTheCallerFinish) {
  fw::Engine& e = NewEngine();
  auto& o = e.CreateObject("A");
  auto* r = o.AddComponent<Recorder>();
  fw::Handle<fw::GameObject> h(&o);
  RunTo(e, 1);
  Journal().clear();
  e.Destroy(o);
  EXPECT_TRUE(h);                   // still there until the frame ends
  EXPECT_EQ(e.Find("A"), nullptr);  // but no longer found
  // The recorder can still be used through its plain pointer here; after the next frame that
  // pointer dangles, while the handle tells that the object is gone.
  r->Note("after");
  RunTo(e, 2);
  EXPECT_FALSE(h);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A.after", "A.OnDisable", "A.OnDestroy"}));
  EXPECT_THROW(*h, fw::SceneError);
}

TEST_F(EngineTest, DestroyImmediateEmptiesHandlesAtOnce) {
  fw::Engine& e = NewEngine();
  auto& parent = e.CreateObject("P");
  auto& child = e.CreateObject("C", &parent.transform());
  fw::Handle<fw::GameObject> hc(&child);
  // Destroying the parent takes the child along, which is why the child's handle empties although
  // only the parent was named.
  e.DestroyImmediate(parent);
  EXPECT_FALSE(hc);
  EXPECT_TRUE(e.rootObjects().empty());
}

TEST_F(EngineTest, DelayedDestroyWaitsInGameTime) {
  fw::Engine& e = NewEngine();
  auto& o = e.CreateObject("A");
  fw::Handle<fw::GameObject> h(&o);
  e.Destroy(o, 0.5f);
  RunTo(e, 29);  // 0.483 s
  EXPECT_TRUE(h);
  // Frame 30 is at exactly 30/60 = 0.5 s; reaching the delay is enough, it need not be passed.
  RunTo(e, 30);
  EXPECT_FALSE(h);
}

TEST_F(EngineTest, SceneErrorEndsOnlyThatCallback) {
  fw::Engine& e = NewEngine();
  auto* bad = e.CreateObject("Bad").AddComponent<Recorder>();
  bad->label = "bad";
  bad->throwInUpdate = true;
  e.CreateObject("Good").AddComponent<Recorder>()->label = "good";
  RunTo(e, 1);
  auto updates = Only("good.");
  EXPECT_NE(std::find(updates.begin(), updates.end(), "good.Update"), updates.end());
  EXPECT_NE(std::find(updates.begin(), updates.end(), "good.LateUpdate"), updates.end());
  auto badNotes = Only("bad.");
  // The object whose Update threw still gets its LateUpdate in the same frame: one failed callback
  // neither disables the component nor ends the frame.
  EXPECT_NE(std::find(badNotes.begin(), badNotes.end(), "bad.LateUpdate"), badNotes.end());
}

TEST_F(EngineTest, InactiveObjectsWaitForAwakeAndAreNotFound) {
  fw::Engine& e = NewEngine();
  auto& parent = e.CreateObject("P");
  parent.SetActive(false);
  auto& child = e.CreateObject("C", &parent.transform());
  child.SetTag("T");
  child.AddComponent<Recorder>();
  RunTo(e, 3);
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(e.FindWithTag("T"), nullptr);
  parent.SetActive(true);
  EXPECT_EQ(e.FindWithTag("T"), &child);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"C.Awake", "C.OnEnable", "C.Resume"}));
  RunTo(e, 4);
  // Start is not part of switching on: the first three notes come inside SetActive, the fourth
  // only with the next frame.
  EXPECT_EQ(Journal()[3], "C.Start");
}

TEST_F(EngineTest, LaterComponentsOfAnObjectEndedInAnEarlierAwakeDoNotWake) {
  struct Case {
    const char* why;
    Spoiler::How how;
    bool activeInFile;  // false: the Awakes run when the object is first switched on
  } cases[] = {
      {"destroyed at once", kDestroyImmediate, true},
      {"destroyed at the frame's end", kDestroy, true},
      {"switched off", kDeactivate, true},
      {"destroyed at once when first active", kDestroyImmediate, false},
      {"destroyed at the frame's end when first active", kDestroy, false},
      {"switched off when first active", kDeactivate, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Holder gives the scene a second root, so front() below has an object to return even if A was
    // destroyed during the load.
    WriteScene("S", R"({"name": "A", "active": )" + std::string(c.activeInFile ? "true" : "false") +
                        R"(, "components": [{"type": "Spoiler", "how": )" + std::to_string(c.how) +
                        R"(}, {"type": "Recorder", "label": "late"}],
        "children": [{"name": "Child", "components": [{"type": "Recorder", "label": "child"}]}]},
        {"name": "Holder"})");
    fw::Engine& e = NewEngine();
    Journal().clear();  // the last case's engine has ended
    e.LoadSceneNow("S");
    fw::GameObject* a = e.rootObjects().front();
    if (!c.activeInFile) a->SetActive(true);
    RunTo(e, 2);
    EXPECT_EQ(Journal(), std::vector<std::string>{}) << "neither Awake nor OnDestroy";
    if (c.how != kDeactivate) continue;
    // Switched on again: the later component and the child wake as usual.
    a->SetActive(true);
    // Spoiler's own Awake is not run a second time; if it were, it would switch the object off
    // again before "late" could wake.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Resume", "child.Awake",
                                        "child.OnEnable", "child.Resume"}));
  }
}

TEST_F(EngineTest, SceneChangeAppliesAtTheNextFrameAndKeepsSurvivors) {
  WriteScene("One",
             R"({"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
                                     {"name": "Keep", "components": [{"type": "Recorder", "label": "k"}]})");
  WriteScene("Two", R"({"name": "B", "components": [{"type": "Recorder", "label": "b"}]})");
  fw::Engine& e = NewEngine();
  std::vector<std::string> loaded;
  e.LoadSceneNow("One");
  e.DontDestroyOnLoad(*e.Find("Keep"));
  RunTo(e, 1);
  // LoadScene only notes the request, so a scene that does not exist raises nothing here, and the
  // next request replaces it before a frame acts on it.
  e.LoadScene("Missing");
  e.LoadScene("Two");  // the last request wins
  EXPECT_EQ(e.activeSceneName(), "One");
  Journal().clear();
  RunTo(e, 2);
  EXPECT_EQ(e.activeSceneName(), "Two");
  ASSERT_GE(Journal().size(), 3u);
  EXPECT_EQ(Journal()[0], "a.OnDisable");
  EXPECT_EQ(Journal()[1], "a.OnDestroy");
  EXPECT_EQ(Journal()[2], "b.Awake");
  EXPECT_NE(e.Find("Keep"), nullptr);
  EXPECT_EQ(e.Find("A"), nullptr);
  ASSERT_EQ(e.rootObjects().size(), 1u);  // survivors are not roots of the active scene
  EXPECT_EQ(e.rootObjects()[0]->name(), "B");
}

TEST_F(EngineTest, BrokenSceneLeavesTheOldOneRunning) {
  WriteScene("One", R"({"name": "A", "components": [{"type": "Recorder"}]})");
  WriteScene("Broken", R"({"name": "B", "components": [{"type": "Nope"}]})");
  fw::Engine& e = NewEngine();
  e.LoadSceneNow("One");
  EXPECT_THROW(e.LoadSceneNow("Broken"), fw::DataError);
  // Asked for this way, the failure comes up inside a frame: RunFrame does not pass it on, and the
  // old scene stays, as it does after the direct load.
  e.LoadScene("Broken");
  RunTo(e, 2);
  EXPECT_EQ(e.activeSceneName(), "One");
  EXPECT_NE(e.Find("A"), nullptr);
}

TEST_F(EngineTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
  WriteScene("One", "");
  WriteScene("Two", R"({"name": "B"})");
  fw::Engine& e = NewEngine();
  e.LoadSceneNow("One");
  auto& load = e.LoadSceneAsync("Two");
  // Set before any frame runs, as a finished load would otherwise switch scenes by itself.
  // progress() then rests at 0.9, not 1, while the load waits for leave.
  load.allowSceneActivation = false;
  RunTo(e, 30);
  EXPECT_FLOAT_EQ(load.progress(), 0.9f);
  EXPECT_FALSE(load.isDone());
  EXPECT_EQ(e.activeSceneName(), "One");
  load.allowSceneActivation = true;
  RunTo(e, 31);
  EXPECT_TRUE(load.isDone());
  EXPECT_EQ(e.activeSceneName(), "Two");
}

class Waiter : public fw::Component {
  FW_COMPONENT(Waiter)
 public:
  static void Describe(fw::TypeBuilder<Waiter>&) {}
  // Each entry pairs what ran with the frame it ran in, so the tests can check order and timing in
  // one comparison.
  std::vector<std::pair<std::string, int>> log;
  fw::Routine Game(float s) {
    co_await fw::WaitForSeconds{s};
    log.push_back({"game", fw::Time::frameCount()});
  }
  fw::Routine Real(float s) {
    co_await fw::WaitForSecondsRealtime{s};
    log.push_back({"real", fw::Time::frameCount()});
  }
  fw::Routine Frames() {
    log.push_back({"first", fw::Time::frameCount()});
    co_await fw::NextFrame{};
    log.push_back({"next", fw::Time::frameCount()});
  }
  // The throw comes after a suspension, so it is raised in the frame that resumes the routine, not
  // inside StartCoroutine.
  fw::Routine Throws() {
    co_await fw::NextFrame{};
    throw fw::SceneError("routine failed");
  }
  void Later() { log.push_back({"invoke", fw::Time::frameCount()}); }
};

TEST_F(EngineTest, RoutinesAndDelayedCallsRunOnTheirClocks) {
  fw::Engine& e = NewEngine();
  auto* w = e.CreateObject("W").AddComponent<Waiter>();
  RunTo(e, 1);
  w->StartCoroutine(w->Frames());  // first step runs inside the call
  ASSERT_EQ(w->log.size(), 1u);
  EXPECT_EQ(w->log[0], (std::pair<std::string, int>{"first", 1}));
  // Started at frame 1, a wait of 0.49 s comes due at 1/60 + 0.49 = 0.507 s. Frame 30 stands at
  // 0.5 s and frame 31 at 0.517 s, hence "real" at 31.
  w->StartCoroutine(w->Game(0.49f));
  w->StartCoroutine(w->Real(0.49f));
  w->Invoke(&Waiter::Later, 0.24f);
  w->StartCoroutine(w->Throws());
  RunTo(e, 2);
  EXPECT_EQ(w->log.back(), (std::pair<std::string, int>{"next", 2}));
  fw::Time::SetTimeScale(0);  // game-time waits stand still, real time goes on
  RunTo(e, 40);
  EXPECT_EQ(w->log.back(), (std::pair<std::string, int>{"real", 31}));
  fw::Time::SetTimeScale(1);
  RunTo(e, 80);
  // Frames 3 to 40 were frozen: game time at frame n > 40 is (n - 38) / 60.
  std::vector<std::pair<std::string, int>> want = {
      {"first", 1}, {"next", 2}, {"real", 31}, {"invoke", 54}, {"game", 69}};
  // The delayed call is due at 0.257 s of game time, and (54 - 38) / 60 = 0.267 is the first frame
  // past it. The routine is due at 0.507 s, first passed at (69 - 38) / 60 = 0.517.
  EXPECT_EQ(w->log, want);
}

// 0.15f is a hair above nine frames of 1/60 s: every delay comes due on the
// frame whose clock reaches it within a microsecond, not on the frame after.
TEST_F(EngineTest, DelaysGivenAsFloatsComeDueOnTheirFrame) {
  for (float delay : {0.15f, 0.1f, 0.5f}) {
    SCOPED_TRACE(delay);
    fw::Engine& e = NewEngine();
    auto& doomed = e.CreateObject("Doomed");
    auto* w = e.CreateObject("W").AddComponent<Waiter>();
    RunTo(e, 1);
    w->Invoke(&Waiter::Later, delay);
    w->StartCoroutine(w->Game(delay));
    w->StartCoroutine(w->Real(delay));
    e.Destroy(doomed, delay);
    // For 0.15f this gives 1 + 9 = frame 10, counting from frame 1 where the delays start.
    // Rounding to nearest takes off the float's small excess, which rounding up would turn into an
    // extra frame.
    int due = 1 + static_cast<int>(std::lround(delay * 60));
    RunTo(e, due - 1);
    EXPECT_TRUE(w->log.empty());
    EXPECT_NE(e.Find("Doomed"), nullptr);
    RunTo(e, due);
    std::vector<std::pair<std::string, int>> want = {{"invoke", due}, {"game", due}, {"real", due}};
    EXPECT_EQ(w->log, want);
    EXPECT_EQ(e.Find("Doomed"), nullptr);
  }
}

TEST_F(EngineTest, TransformWatchesTraceWorldPoseAsTheyChange) {
  {
    fw::Engine& e = NewEngine();
    fw::GameObject& parent = e.CreateObject("Base");
    fw::GameObject& child = e.CreateObject("Arm");
    child.transform().SetParent(&parent.transform(), false);
    parent.transform().SetPosition({1, 2, 3});
    child.transform().SetLocalPosition({0, 1, 0});
    parent.transform().SetRotation(fw::Quat::Euler({0, 90, 0}));
    for (const char* member : {"position", "rotation", "eulerAngles"})
      e.AddWatch(std::string("Base/Arm:Transform.") + member);
    EXPECT_THROW(e.AddWatch("Base:Transform.scale"), fw::DataError);
    RunTo(e, 2);  // traced once: nothing moved in the second frame
    child.transform().SetLocalPosition({0, 2, 0});
    RunTo(e, 3);  // only the position changed
  }
  std::vector<fw::Json> lines = Trace({"watch"});
  // Three watches are traced in frame 1, none in frame 2 and the position alone in frame 3, so 3 +
  // 0 + 1 lines.
  ASSERT_EQ(lines.size(), 4u);
  auto near = [](const fw::Json& v, std::vector<float> want) {
    for (size_t i = 0; i < want.size(); ++i)
      if (std::abs(v[i].get<float>() - want[i]) > 1e-4f) return false;
    return v.size() == want.size();
  };
  // Parent (1, 2, 3) plus child offset (0, 1, 0) gives (1, 3, 3). The 90° turn is about Y, along
  // which the offset lies, so it moves nothing.
  EXPECT_TRUE(near(lines[0]["value"], {1, 3, 3})) << lines[0];
  // A quaternion holds the half angle: sin 45° = cos 45° = 0.70711, in x, y, z, w order.
  EXPECT_TRUE(near(lines[1]["value"], {0, 0.70711f, 0, 0.70711f})) << lines[1];
  EXPECT_TRUE(near(lines[2]["value"], {0, 90, 0})) << lines[2];
  EXPECT_EQ(lines[3]["path"], "Base/Arm:Transform.position");
  EXPECT_TRUE(near(lines[3]["value"], {1, 4, 3})) << lines[3];
}

TEST_F(EngineTest, TimeScaleZeroStopsFixedSteps) {
  fw::Engine& e = NewEngine();
  e.CreateObject("A").AddComponent<Recorder>();
  RunTo(e, 6);  // 0.1 s: five fixed steps
  EXPECT_EQ(Only("A.FixedUpdate").size(), 5u);
  e.SetTimeScale(0);
  RunTo(e, 60);
  EXPECT_EQ(Only("A.FixedUpdate").size(), 5u);
}

TEST_F(EngineTest, FixedStepsStopAtEightAFrameAndTheRestIsDroppedAndTraced) {
  {
    fw::Engine& e = NewEngine();
    e.CreateObject("A").AddComponent<Recorder>();
    e.SetTimeScale(100);  // 1.67 s of game time a frame: 83 steps' worth
    RunTo(e, 2);
    EXPECT_EQ(Only("A.FixedUpdate").size(), 16u);
    EXPECT_NEAR(e.time(), 2 / 60.0 * 100, 1e-9) << "game time itself is not dropped";
    // 9.6 / 60 = 0.16 s is 8 × 0.02 s, just at the limit, so it runs in full and adds no "steps"
    // line to the trace.
    e.SetTimeScale(9.6f);  // 0.16 s a frame: eight steps, none dropped
    RunTo(e, 3);
    EXPECT_EQ(Only("A.FixedUpdate").size(), 16u + 8u);
  }
  engine_->trace().Flush();
  std::vector<std::string> lines;
  for (const auto& j : fw::testing::ReadTrace(TracePath(), "steps"))
    lines.push_back(fmt::format("{} {}", j["frame"].get<int>(), j["dropped"].get<int>()));
  // In each of the two frames: 8 steps run, 75 of the 83 dropped.
  EXPECT_EQ(lines, (std::vector<std::string>{"1 75", "2 75"}));
}

TEST_F(EngineTest, RoutinesEndWithTheirObject) {
  struct Case {
    const char* why;
    std::function<void(fw::Engine&, fw::GameObject&)> end;
    bool switchedOff = false;
  } cases[] = {
      {"destroyed", [](fw::Engine& e, fw::GameObject& o) { e.Destroy(o); }},
      {"destroyed at once", [](fw::Engine& e, fw::GameObject& o) { e.DestroyImmediate(o); }},
      {"switched off", [](fw::Engine&, fw::GameObject& o) { o.SetActive(false); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fw::Engine& e = NewEngine();
    Journal().clear();
    // Kept is the control: its routine waits the same frame and must go on, so a run in which no
    // routine resumed would fail too.
    auto* kept = e.CreateObject("Kept").AddComponent<Recorder>();
    fw::GameObject& ended = e.CreateObject("Ended");
    auto* r = ended.AddComponent<Recorder>();
    RunTo(e, 1);
    kept->StartCoroutine(kept->WaitAFrame());
    r->StartCoroutine(r->WaitAFrame());
    // The end comes between starting the routines and the frame that would resume them. After a
    // plain Destroy the object is still there at this point, yet its routine must not resume in
    // the next frame.
    c.end(e, ended);
    RunTo(e, 3);
    if (c.switchedOff) ended.SetActive(true);  // on again: the routine stays ended
    RunTo(e, 5);
    std::vector<std::string> waited;
    for (const std::string& s : Journal())
      if (s.ends_with("Waited")) waited.push_back(s);
    EXPECT_EQ(waited, std::vector<std::string>{"Kept.Waited"});
  }
}

fw::Shared<int> gSharedCounter{7};

TEST_F(EngineTest, SharedStateStartsAgainWithEveryEngine) {
  NewEngine();
  gSharedCounter = 42;
  EXPECT_EQ(gSharedCounter.get(), 42);
  NewEngine();
  EXPECT_EQ(gSharedCounter.get(), 7);
}

TEST_F(EngineTest, PauseAndQuitNoticesThenDestroy) {
  fw::Engine& e = NewEngine();
  e.CreateObject("A").AddComponent<Recorder>();
  RunTo(e, 1);
  Journal().clear();
  e.Pause();
  RunTo(e, 1);  // no frames while paused
  e.Resume();
  // Quit gives its notice first and only then disables and destroys, so a component hears of the
  // end while its object is still whole.
  e.Quit();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Pause", "A.Resume", "A.Quit", "A.OnDisable",
                                                 "A.OnDestroy"}));
}

TEST_F(EngineTest, WatchesTellAnInactiveObjectFromAMissingOne) {
  WriteScene("W", R"({"name": "A", "components": [{"type": "Recorder", "label": "a"}],
      "children": [{"name": "B", "active": false, "components": [{"type": "Recorder", "label": "b"}]}]},
      {"name": "C"})");
  {
    fw::Engine& e = NewEngine();
    // The watches are added before any scene is loaded, so their paths have to be looked up as
    // frames run, not here. Nobody is a missing object, C an object without the component.
    for (const char* w :
         {"A:Recorder.label", "A/B:Recorder.label", "Nobody:Recorder.label", "C:Recorder.label"})
      e.AddWatch(w);
    e.LoadSceneNow("W");
    RunTo(e, 1);
    e.Find("A")->transform().Find("B")->gameObject().SetActive(true);
    RunTo(e, 2);
    e.Find("A")->SetActive(false);
    RunTo(e, 3);
    // A is switched off by now, and Find passes over inactive objects, so it is taken from the
    // root list.
    e.DestroyImmediate(*e.rootObjects().front());
    RunTo(e, 4);
  }
  engine_->trace().Flush();
  std::vector<std::string> lines;
  for (auto j : fw::testing::ReadTrace(TracePath(), "watch")) {
    // The clock readings and the kind are dropped so that the rest can be compared as text; dump()
    // writes object keys in sorted order, which the wanted strings follow.
    j.erase("time");
    j.erase("real");
    j.erase("kind");
    lines.push_back(j.dump());
  }
  // A change of state is traced even when the value stays: B's label is "b" throughout, yet it has
  // lines at frames 1, 2 and 3 as it is inactive, active and inactive again, the last time because
  // its parent is off. The "active" key appears only when false.
  const std::vector<std::string> want = {
      R"({"frame":1,"path":"A:Recorder.label","value":"a"})",
      R"({"active":false,"frame":1,"path":"A/B:Recorder.label","value":"b"})",
      R"({"frame":1,"missing":true,"path":"Nobody:Recorder.label","value":null})",
      R"({"frame":1,"missing":true,"path":"C:Recorder.label","value":null})",  // no such component
      R"({"frame":2,"path":"A/B:Recorder.label","value":"b"})",
      R"({"active":false,"frame":3,"path":"A:Recorder.label","value":"a"})",
      R"({"active":false,"frame":3,"path":"A/B:Recorder.label","value":"b"})",
      R"({"frame":4,"missing":true,"path":"A:Recorder.label","value":null})",
      R"({"frame":4,"missing":true,"path":"A/B:Recorder.label","value":null})",
  };
  EXPECT_EQ(lines, want);
}

}  // namespace
