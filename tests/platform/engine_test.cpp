// The frame loop's contract: callback order, destruction, scene changes,
// background loads, delayed calls and routines on the virtual clock.
#include "platform/engine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/shared.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "test_support/temp_dir.h"
#include "test_support/trace_reader.h"

namespace {

std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

// Records every callback it receives as "<label>.<Callback>".
class Recorder : public fw::Component {
  FW_COMPONENT(Recorder)
 public:
  static void Describe(fw::TypeBuilder<Recorder>& t) {
    t.Field("label", &Recorder::label).Field("partner", &Recorder::partner);
  }
  std::string label = "r";
  fw::Handle<Recorder> partner;
  bool throwInUpdate = false;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    Note("Update");
    if (throwInUpdate) throw fw::SceneError("boom");
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }
  void Later() { Note("Invoked"); }

  void Note(const char* what) { Journal().push_back(label + "." + what); }
};

enum SpoilerHow { kDestroyImmediate, kDestroy, kDeactivate };

}  // namespace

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
  void Awake() override {
    if (how == kDestroyImmediate) fw::DestroyImmediate(gameObject());
    if (how == kDestroy) fw::Destroy(gameObject());
    if (how == kDeactivate) gameObject().SetActive(false);
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::ComponentRegistry::Global().Add<Recorder>();
    fw::ComponentRegistry::Global().Add<Spoiler>();
    Journal().clear();
    assets_ = dir_.path() / "assets";
    std::filesystem::create_directories(assets_ / "scenes");
  }
  void WriteScene(const std::string& name, const std::string& json) {
    std::ofstream(assets_ / "scenes" / (name + ".json")) << json;
  }
  fw::EngineConfig Config() {
    fw::EngineConfig c;
    c.assets = assets_;
    c.dataDir = dir_.path() / "data";
    return c;
  }
  // Runs frames until frame `n` (real time n/60).
  void RunTo(fw::Engine& e, int n) {
    while (e.frameCount() < n) e.RunFrame((e.frameCount() + 1) / 60.0);
  }
  std::vector<std::string> Only(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& s : Journal())
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }

  fw::testing::TempDir dir_;
  std::filesystem::path assets_;
};

TEST_F(EngineTest, FirstFrameRunsCallbacksInContractOrder) {
  fw::Engine e(Config());
  auto& o = e.CreateObject("A");
  o.AddComponent<Recorder>()->label = "a";  // label is set after Awake, so Awake reads "r"
  RunTo(e, 1);                              // 1/60 s: no fixed step yet
  RunTo(e, 2);                              // 2/60 s = 0.033: one fixed step
  std::vector<std::string> want = {"r.Awake",       "r.OnEnable", "r.Resume",
                                   "a.Start",       "a.Update",   "a.LateUpdate",
                                   "a.FixedUpdate", "a.Update",   "a.LateUpdate"};
  EXPECT_EQ(Journal(), want);
}

TEST_F(EngineTest, EndOfFrameDestructionLetsTheCallerFinish) {
  fw::Engine e(Config());
  auto& o = e.CreateObject("A");
  auto* r = o.AddComponent<Recorder>();
  fw::Handle<fw::GameObject> h(&o);
  RunTo(e, 1);
  Journal().clear();
  e.Destroy(o);
  EXPECT_TRUE(h);                   // still there until the frame ends
  EXPECT_EQ(e.Find("A"), nullptr);  // but no longer found
  r->Note("after");
  RunTo(e, 2);
  EXPECT_FALSE(h);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"r.after", "r.OnDisable", "r.OnDestroy"}));
  EXPECT_THROW(*h, fw::SceneError);
}

TEST_F(EngineTest, DestroyImmediateEmptiesHandlesAtOnce) {
  fw::Engine e(Config());
  auto& parent = e.CreateObject("P");
  auto& child = e.CreateObject("C", &parent.transform());
  fw::Handle<fw::GameObject> hc(&child);
  e.DestroyImmediate(parent);
  EXPECT_FALSE(hc);
  EXPECT_TRUE(e.rootObjects().empty());
}

TEST_F(EngineTest, DelayedDestroyWaitsInGameTime) {
  fw::Engine e(Config());
  auto& o = e.CreateObject("A");
  fw::Handle<fw::GameObject> h(&o);
  e.Destroy(o, 0.5f);
  RunTo(e, 29);  // 0.483 s
  EXPECT_TRUE(h);
  RunTo(e, 30);
  EXPECT_FALSE(h);
}

TEST_F(EngineTest, SceneErrorEndsOnlyThatCallback) {
  fw::Engine e(Config());
  auto* bad = e.CreateObject("Bad").AddComponent<Recorder>();
  bad->label = "bad";
  bad->throwInUpdate = true;
  e.CreateObject("Good").AddComponent<Recorder>()->label = "good";
  RunTo(e, 1);
  auto updates = Only("good.");
  EXPECT_NE(std::find(updates.begin(), updates.end(), "good.Update"), updates.end());
  EXPECT_NE(std::find(updates.begin(), updates.end(), "good.LateUpdate"), updates.end());
  auto badNotes = Only("bad.");
  EXPECT_NE(std::find(badNotes.begin(), badNotes.end(), "bad.LateUpdate"), badNotes.end());
}

TEST_F(EngineTest, InactiveObjectsWaitForAwakeAndAreNotFound) {
  fw::Engine e(Config());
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
  EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Resume"}));
  RunTo(e, 4);
  EXPECT_EQ(Journal()[3], "r.Start");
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
    Journal().clear();
    WriteScene("S", R"({"objects": [{"name": "A", "active": )" +
                        std::string(c.activeInFile ? "true" : "false") +
                        R"(, "components": [{"type": "Spoiler", "how": )" + std::to_string(c.how) +
                        R"(}, {"type": "Recorder", "label": "late"}],
        "children": [{"name": "Child", "components": [{"type": "Recorder", "label": "child"}]}]},
        {"name": "Holder"}]})");
    fw::Engine e(Config());
    e.LoadSceneNow("S");
    fw::GameObject* a = e.rootObjects().front();
    if (!c.activeInFile) a->SetActive(true);
    RunTo(e, 2);
    EXPECT_EQ(Journal(), std::vector<std::string>{}) << "neither Awake nor OnDestroy";
    if (c.how != kDeactivate) continue;
    // Switched on again: the later component and the child wake as usual.
    a->SetActive(true);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Resume", "child.Awake",
                                        "child.OnEnable", "child.Resume"}));
  }
}

TEST_F(EngineTest, SceneChangeAppliesAtTheNextFrameAndKeepsSurvivors) {
  WriteScene("One",
             R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
                                     {"name": "Keep", "components": [{"type": "Recorder", "label": "k"}]}]})");
  WriteScene("Two",
             R"({"objects": [{"name": "B", "components": [{"type": "Recorder", "label": "b"}]}]})");
  fw::Engine e(Config());
  std::vector<std::string> loaded;
  e.LoadSceneNow("One");
  e.DontDestroyOnLoad(*e.Find("Keep"));
  RunTo(e, 1);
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
  WriteScene("One", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  WriteScene("Broken", R"({"objects": [{"name": "B", "components": [{"type": "Nope"}]}]})");
  fw::Engine e(Config());
  e.LoadSceneNow("One");
  EXPECT_THROW(e.LoadSceneNow("Broken"), fw::DataError);
  e.LoadScene("Broken");
  RunTo(e, 2);
  EXPECT_EQ(e.activeSceneName(), "One");
  EXPECT_NE(e.Find("A"), nullptr);
}

TEST_F(EngineTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
  WriteScene("One", R"({"objects": []})");
  WriteScene("Two", R"({"objects": [{"name": "B"}]})");
  fw::Engine e(Config());
  e.LoadSceneNow("One");
  auto& load = e.LoadSceneAsync("Two");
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
  fw::Routine Throws() {
    co_await fw::NextFrame{};
    throw fw::SceneError("routine failed");
  }
  void Later() { log.push_back({"invoke", fw::Time::frameCount()}); }
};

TEST_F(EngineTest, RoutinesAndDelayedCallsRunOnTheirClocks) {
  fw::Engine e(Config());
  auto* w = e.CreateObject("W").AddComponent<Waiter>();
  RunTo(e, 1);
  w->StartCoroutine(w->Frames());  // first step runs inside the call
  ASSERT_EQ(w->log.size(), 1u);
  EXPECT_EQ(w->log[0], (std::pair<std::string, int>{"first", 1}));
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
  EXPECT_EQ(w->log, want);
}

// 0.15f is a hair above nine frames of 1/60 s: every delay comes due on the
// frame whose clock reaches it within a microsecond, not on the frame after.
TEST_F(EngineTest, DelaysGivenAsFloatsComeDueOnTheirFrame) {
  for (float delay : {0.15f, 0.1f, 0.5f}) {
    SCOPED_TRACE(delay);
    fw::Engine e(Config());
    auto& doomed = e.CreateObject("Doomed");
    auto* w = e.CreateObject("W").AddComponent<Waiter>();
    RunTo(e, 1);
    w->Invoke(&Waiter::Later, delay);
    w->StartCoroutine(w->Game(delay));
    w->StartCoroutine(w->Real(delay));
    e.Destroy(doomed, delay);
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
  fw::EngineConfig c = Config();
  c.tracePath = dir_.path() / "trace.jsonl";
  {
    fw::Engine e(c);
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
    e.trace().Flush();
  }
  std::vector<fw::Json> lines = fw::testing::ReadTrace(c.tracePath, "watch");
  ASSERT_EQ(lines.size(), 4u);
  auto near = [](const fw::Json& v, std::vector<float> want) {
    for (size_t i = 0; i < want.size(); ++i)
      if (std::abs(v[i].get<float>() - want[i]) > 1e-4f) return false;
    return v.size() == want.size();
  };
  EXPECT_TRUE(near(lines[0]["value"], {1, 3, 3})) << lines[0];
  EXPECT_TRUE(near(lines[1]["value"], {0, 0.70711f, 0, 0.70711f})) << lines[1];
  EXPECT_TRUE(near(lines[2]["value"], {0, 90, 0})) << lines[2];
  EXPECT_EQ(lines[3]["path"], "Base/Arm:Transform.position");
  EXPECT_TRUE(near(lines[3]["value"], {1, 4, 3})) << lines[3];
}

TEST_F(EngineTest, TimeScaleZeroStopsFixedSteps) {
  fw::Engine e(Config());
  e.CreateObject("A").AddComponent<Recorder>();
  RunTo(e, 6);  // 0.1 s: five fixed steps
  EXPECT_EQ(Only("r.FixedUpdate").size(), 5u);
  e.SetTimeScale(0);
  RunTo(e, 60);
  EXPECT_EQ(Only("r.FixedUpdate").size(), 5u);
}

TEST_F(EngineTest, FixedStepsStopAtEightAFrameAndTheRestIsDroppedAndTraced) {
  fw::EngineConfig c = Config();
  c.tracePath = dir_.path() / "trace.jsonl";
  {
    fw::Engine e(c);
    e.CreateObject("A").AddComponent<Recorder>();
    e.SetTimeScale(100);  // 1.67 s of game time a frame: 83 steps' worth
    RunTo(e, 2);
    EXPECT_EQ(Only("r.FixedUpdate").size(), 16u);
    EXPECT_NEAR(e.time(), 2 / 60.0 * 100, 1e-9) << "game time itself is not dropped";
    e.SetTimeScale(9.6f);  // 0.16 s a frame: eight steps, none dropped
    RunTo(e, 3);
    EXPECT_EQ(Only("r.FixedUpdate").size(), 16u + 8u);
  }
  std::vector<std::string> lines;
  std::ifstream in(c.tracePath);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] == "steps")
      lines.push_back(fmt::format("{} {}", j["frame"].get<int>(), j["dropped"].get<int>()));
  }
  // In each of the two frames: 8 steps run, 75 of the 83 dropped.
  EXPECT_EQ(lines, (std::vector<std::string>{"1 75", "2 75"}));
}

TEST_F(EngineTest, RoutinesEndWithTheirObject) {
  fw::Engine e(Config());
  auto& o = e.CreateObject("W");
  auto* w = o.AddComponent<Waiter>();
  RunTo(e, 1);
  w->StartCoroutine(w->Game(0.1f));
  e.Destroy(o);
  RunTo(e, 30);  // no crash, nothing resumed
}

fw::Shared<int> gSharedCounter{7};

TEST_F(EngineTest, SharedStateStartsAgainWithEveryEngine) {
  {
    fw::Engine e(Config());
    gSharedCounter = 42;
    EXPECT_EQ(gSharedCounter.get(), 42);
  }
  fw::Engine e(Config());
  EXPECT_EQ(gSharedCounter.get(), 7);
}

TEST_F(EngineTest, PauseAndQuitNoticesThenDestroy) {
  fw::Engine e(Config());
  e.CreateObject("A").AddComponent<Recorder>();
  RunTo(e, 1);
  Journal().clear();
  e.Pause();
  RunTo(e, 1);  // no frames while paused
  e.Resume();
  e.Quit();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Pause", "r.Resume", "r.Quit", "r.OnDisable",
                                                 "r.OnDestroy"}));
}

TEST_F(EngineTest, WatchesTellAnInactiveObjectFromAMissingOne) {
  WriteScene("W", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": "a"}],
      "children": [{"name": "B", "active": false, "components": [{"type": "Recorder", "label": "b"}]}]},
      {"name": "C"}]})");
  fw::EngineConfig c = Config();
  c.tracePath = dir_.path() / "trace.jsonl";
  {
    fw::Engine e(c);
    for (const char* w :
         {"A:Recorder.label", "A/B:Recorder.label", "Nobody:Recorder.label", "C:Recorder.label"})
      e.AddWatch(w);
    e.LoadSceneNow("W");
    RunTo(e, 1);
    e.Find("A")->transform().Find("B")->gameObject().SetActive(true);
    RunTo(e, 2);
    e.Find("A")->SetActive(false);
    RunTo(e, 3);
    e.DestroyImmediate(*e.rootObjects().front());
    RunTo(e, 4);
  }
  std::vector<std::string> lines;
  std::ifstream in(c.tracePath);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] != "watch") continue;
    j.erase("time");
    j.erase("real");
    j.erase("kind");
    lines.push_back(j.dump());
  }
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
