// Input scripts: parsing, the frame each action enters, and what reaches the engine.
#include "app/input_script.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"

namespace {

using fw::app::EntryFrame;
using fw::app::InputScript;

// The name passed here is the one that error messages begin with, as in "test.txt:3: ".
InputScript Parse(const std::string& text) {
  std::istringstream in(text);
  return InputScript::Parse(in, "test.txt");
}

// Static, so the notes outlive the engine and the spy that made them. They also carry over between
// tests in one process until cleared.
std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

// The number is the engine's count of frames it ran, which falls behind the script's frame number
// once frames are paused.
void Note(const std::string& what) {
  Seen().push_back(fmt::format("{} {}", fw::Engine::Current().frameCount(), what));
}

// Records the input it sees as "<frame> <what>".
class InputSpy : public fw::Component {
  FW_COMPONENT(InputSpy)
 public:
  // The two pointer callbacks show input aimed at an object by name; Update shows the mouse and
  // keys as polled input.
  void OnPointerDown(const fw::PointerEvent&) override { Note("control down"); }
  void OnPointerUp(const fw::PointerEvent&) override { Note("control up"); }
  void Update() override {
    using fw::Input;
    fw::Vec3 p = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) Note(fmt::format("press {} {}", p.x, p.y));
    // A move is noted while the button is held and the position changed, but not in the frame of
    // the press, whose note has the position already. In the release frame the button is no longer
    // held, so that position appears in the release note alone.
    if (Input::GetMouseButton(0) && !(p.x == last_.x && p.y == last_.y))
      if (!Input::GetMouseButtonDown(0)) Note(fmt::format("at {} {}", p.x, p.y));
    if (Input::GetMouseButtonUp(0)) Note(fmt::format("release {} {}", p.x, p.y));
    for (const char* key : {"a", "b", "space"})
      if (Input::GetKeyDown(key)) Note(fmt::format("key {}", key));
    // Space's release and hold too (the other keys' would crowd the older cases).
    if (Input::GetKeyUp("space"))
      Note(fmt::format("key up space, held {}", Input::GetKey("space")));
    // `held_` has the state of the frame before, so a long hold is noted once, when it begins.
    if (Input::GetKey("space") && !held_) Note("holding space");
    held_ = Input::GetKey("space");
    last_ = p;
  }
  void OnApplicationQuit() override { Note("quit"); }

 private:
  fw::Vec3 last_;
  bool held_ = false;
};

class InputScriptTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    // Removes what earlier tests left, including the quit notice of an engine destroyed after
    // their checks.
    Seen().clear();
  }

  // Plays `script` for `frames` frames with a spy on an object named "Button";
  // what the spy saw until the end of the script or the last frame.
  std::vector<std::string> Play(const std::string& script, int frames) {
    fw::Engine& engine = NewEngine();
    engine.CreateObject("Button").AddComponent<InputSpy>();
    fw::GameObject& cam = engine.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<fw::Camera>();
    engine.CreateObject("Target");  // at the origin: the middle of the 720 x 1280 screen
    InputScript s = Parse(script);
    // The script plays before the frame runs, so an action due at frame 60 is seen by the spy in
    // frame 60. A false from Play ends the loop without running that frame.
    for (int frame = 1; frame <= frames && s.Play(engine, frame); ++frame)
      engine.RunFrame(fw::app::FrameRealTime(frame));
    realTime_ = engine.realTime();
    // Copied before the engine is destroyed, as is the real time above, which could not be read
    // later.
    std::vector<std::string> seen = Seen();
    engine_.reset();  // its quit notice comes after what the script showed
    return seen;
  }

  double realTime_ = 0;
};

TEST(EntryFrameTest, FirstFrameAtOrAfterTheTime) {
  // Time 0 gives frame 1 because frames count from 1. Otherwise the time in frames is rounded up:
  // 0.017 * 60 = 1.02 gives 2. There is no tolerance, so even 1e-12 s past frame 270 moves on to
  // 271.
  struct Case {
    double seconds;
    int frame;
  } cases[] = {{4.5, 270}, {5.0, 300}, {0, 1},    {1 / 60.0, 1},
               {0.017, 2}, {0.1, 6},   {1e-9, 1}, {270 / 60.0 + 1e-12, 271}};
  for (const Case& c : cases) EXPECT_EQ(EntryFrame(c.seconds), c.frame) << c.seconds;
}

TEST(InputScriptParseTest, ReadsEveryActionSkippingCommentsAndBlankLines) {
  InputScript s = Parse(
      "# a comment\n"
      "\n"
      "   \t\n"
      "4.5 down Action Button\r\n"
      "  5 up ActionButton  \n"
      "6 click Play\n"
      "7 tap 10.5 -3\n"
      "8 tap-object Main Camera\n"
      "9 drag 1 2 3 4 0.5\n"
      "10\tkey escape\n"
      "10 key-down space\n"
      "10 key-up space\n"
      "11 pause\n"
      "12 resume\n"
      "13 quit\n");
  using K = fw::app::ScriptAction::Kind;
  const auto& a = s.actions();
  // Fifteen lines less the comment and two blank ones. The assert stops the test before the
  // indexing below could run past the end.
  ASSERT_EQ(a.size(), 12u);
  K kinds[] = {K::Down, K::Up,      K::Click, K::Tap,   K::TapObject, K::Drag,
               K::Key,  K::KeyDown, K::KeyUp, K::Pause, K::Resume,    K::Quit};
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].kind, kinds[i]) << i;
  // A target is the rest of the line, inner spaces included, with the carriage return and
  // surrounding blanks removed.
  EXPECT_EQ(a[0].target, "Action Button");
  // Skipped lines still count, so the number matches what an editor shows.
  EXPECT_EQ(a[0].line, 4);
  EXPECT_EQ(a[1].target, "ActionButton");
  EXPECT_EQ(a[3].from, (fw::Vec2{10.5f, -3}));
  EXPECT_EQ(a[4].target, "Main Camera");
  EXPECT_EQ(a[5].from, (fw::Vec2{1, 2}));
  EXPECT_EQ(a[5].to, (fw::Vec2{3, 4}));
  EXPECT_EQ(a[5].seconds, 0.5);
  EXPECT_EQ(a[6].target, "escape");
}

TEST(InputScriptParseTest, MalformedLineIsAUsageErrorNamingIt) {
  // Unknown actions, missing or blank targets, too few or too many arguments, and times that are
  // negative, not finite or too large. A drag's duration may not be negative either.
  const char* bad[] = {
      "1 jump",    "x down A", "1 down",      "1 down   ",      "1 tap 3",           "1 tap 3 4 5",
      "1 tap 3 y", "-1 key a", "nan key a",   "1 drag 0 0 1 1", "1 drag 0 0 1 1 -2", "1 pause now",
      "1e12 quit", "1",        "inf tap 1 2", "1 key-down",     "1 key-up",
  };
  for (const char* line : bad) {
    try {
      Parse(std::string("# header\n1 key a\n") + line + "\n");
      // Reached when Parse did not throw. The failure is not fatal, so the remaining lines are
      // still tried.
      ADD_FAILURE() << "accepted: " << line;
    } catch (const fw::app::UsageError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("test.txt:3: ", 0), 0u) << e.what();
    }
  }
}

TEST(InputScriptParseTest, UnreadableFileIsAUsageError) {
  EXPECT_THROW(InputScript::Load("/nonexistent/script.txt"), fw::app::UsageError);
  // A folder opens and reads as an empty script unless refused by name.
  EXPECT_THROW(InputScript::Load(std::filesystem::temp_directory_path()), fw::app::UsageError);
}

TEST_F(InputScriptTest, SameTimeActionsEnterOneFrameInFileOrder) {
  EXPECT_EQ(Play("4.5 down Button\n4.5 up Button\n4.5 key a\n", 300),
            (std::vector<std::string>{"270 control down", "270 control up", "270 key a"}));
}

// The tap at 3 s goes down in frame 180 and up in 181. In the frame of the release the key already
// reads as not held.
TEST_F(InputScriptTest, KeyDownHoldsUntilKeyUpAndAKeyTapReleasesOneFrameLater) {
  EXPECT_EQ(Play("1 key-down space\n2 key-up space\n3 key space\n", 200),
            (std::vector<std::string>{"60 key space", "60 holding space",
                                      "120 key up space, held false", "180 key space",
                                      "180 holding space", "181 key up space, held false"}));
}

TEST_F(InputScriptTest, ActionsEnterByTimeWhateverTheirLine) {
  EXPECT_EQ(Play("2 key b\n1 key a\n", 200), (std::vector<std::string>{"60 key a", "120 key b"}));
}

TEST_F(InputScriptTest, ClickAndTapReleaseOneFrameLater) {
  EXPECT_EQ(Play("0 click Button\n1 tap 10 20\n", 100),
            (std::vector<std::string>{"1 control down", "2 control up", "60 press 10 20",
                                      "61 release 10 20"}));
}

// 0.05 s are 3 frames, so the path is cut in thirds: press at the start in frame 60, moves to 10
// 20 and 20 40, release at the end in frame 63.
TEST_F(InputScriptTest, DragMovesOnePositionAFrame) {
  EXPECT_EQ(
      Play("1 drag 0 0 30 60 0.05\n", 100),
      (std::vector<std::string>{"60 press 0 0", "61 at 10 20", "62 at 20 40", "63 release 30 60"}));
}

// A drag's moves are made as its frames come: one as long as a script may hold
// (a year of frames) costs nothing up front, and drags overlapping a click
// still deliver in the order they were made.
TEST_F(InputScriptTest, LongDragsCostOnlyTheFramesTheyRun) {
  // 30000000 s would be 1.8 billion frames, of which the run reaches frame 130. Both ends are the
  // same point, so no move is noted, and the release is never due.
  EXPECT_EQ(Play("1 drag 5 5 5 5 30000000\n2 key a\n", 130),
            (std::vector<std::string>{"60 press 5 5", "120 key a"}));
  Seen().clear();  // and the quit of that engine
  EXPECT_EQ(Play("1 drag 0 0 30 60 0.05\n1 click Button\n", 100),
            (std::vector<std::string>{"60 control down", "60 press 0 0", "61 control up",
                                      "61 at 10 20", "62 at 20 40", "63 release 30 60"}));
}

TEST_F(InputScriptTest, TapObjectPressesItsScreenPoint) {
  EXPECT_EQ(Play("1 tap-object Target\n", 100),
            (std::vector<std::string>{"60 press 360 640", "61 release 360 640"}));
}

// Resume and the key share script frame 120. The engine had run 59 frames before the pause, so it
// counts this one as its 60th.
TEST_F(InputScriptTest, PausedFramesDoNotRunWhileTheClockTicks) {
  // Frames 60..119 were paused: the engine ran 120 frames, its real clock reached 3 s.
  EXPECT_EQ(Play("1 pause\n2 resume\n2 key a\n", 180), (std::vector<std::string>{"60 key a"}));
  EXPECT_EQ(realTime_, 3.0);
}

// The quit takes effect as the script plays, before frame 60 runs, so the count still reads 59.
// The later key never enters.
TEST_F(InputScriptTest, QuitEndsTheRun) {
  EXPECT_EQ(Play("1 quit\n2 key a\n", 200), (std::vector<std::string>{"59 quit"}));
}

// A click is a press and a release, but a missing target gives one error, under "down", and none
// for the release. With the tap that makes two.
TEST_F(InputScriptTest, MissingTargetIsReportedOnceAndTheRunGoesOn) {
  EXPECT_EQ(Play("1 click Nobody\n1 tap-object Nobody\n2 key a\n", 200),
            (std::vector<std::string>{"120 key a"}));
  auto errors = fw::testing::ReadTrace(dir_.path() / "trace.jsonl", "error");
  ASSERT_EQ(errors.size(), 2u);
  for (const auto& e : errors) EXPECT_EQ(e["frame"], 60);
  EXPECT_EQ(errors[0]["callback"], "down");
  EXPECT_EQ(errors[1]["callback"], "tap-object");
  EXPECT_NE(errors[1]["message"].get<std::string>().find("line 2"), std::string::npos);
}

}  // namespace
