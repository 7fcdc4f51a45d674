// The figure's dress, the button press animation and the follow camera.
#include <gtest/gtest.h>

#include <string>

#include "economy/economy_lab.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "player/button_press.h"
#include "player/camera_follow.h"
#include "player/player_control.h"

namespace fw::testing {
namespace {

// Compares axis by axis, so a failure names the component that is off, and a miss does not stop
// the test.
void ExpectNear(Vec3 got, Vec3 want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// The scenes are only written here. Each test launches its own engine and loads the one it needs,
// so stored values can be set in between.
class DressTest : public EconomyLab {
 protected:
  void SetUp() override {
    EconomyLab::SetUp();
    std::string heads, bodies, children;
    // Three matching heads and bodies, all inactive, so whatever shows later was switched on by
    // the running game. Entries in children always start with a comma because they follow Hips;
    // the two ref lists need one only from the second entry on.
    for (int i = 0; i < 3; ++i) {
      std::string n = std::to_string(i);
      heads += std::string(i ? ", " : "") + R"({"ref": "Head)" + n + R"("})";
      bodies += std::string(i ? ", " : "") + R"({"ref": "Body)" + n + R"("})";
      children += R"(, {"name": "Head)" + n + R"(", "active": false})";
      children += R"(, {"name": "Body)" + n + R"(", "active": false})";
    }
    WriteAsset("prefabs/figure.json", R"({"name": "Figure", "components": [
        {"type": "PlayerControl", "PlayersHead": [)" +
                                          heads + R"(], "PlayersBody": [)" + bodies +
                                          R"(]}], "children": [{"name": "Hips"})" + children +
                                          "]}");
    WriteScene("Game", R"({"template": "prefabs/figure.json", "name": "Player"})");
    // The face rests at 2, 2, 1 rather than at 1, so a pressed size taken as an absolute scale
    // instead of a multiple of the rest size would fail.
    WriteScene("Press", R"({"name": "PlayButton", "components": [
        {"type": "ButtonPress", "buttonImage": {"ref": "PlayButton/Face"}}],
        "children": [{"name": "Face", "scale": [2, 2, 1]}]})");
    WriteScene("Follow", R"({"name": "FollowPoint", "position": [0, 2, -5]},
        {"name": "Pointer", "position": [4, 0, 0]}, {"name": "Figure", "position": [0, 1, 0]},
        {"name": "Camera", "components": [{"type": "CameraFollow",
            "followPoint": {"ref": "FollowPoint"}, "pointer": {"ref": "Pointer"},
            "player": {"ref": "Figure"}}]})");
  }
  // Only queues the event; a frame has to run before the face reacts.
  void Pointer(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    e.target = "PlayButton";
    engine_->input().Queue(e);
  }
  Vec3 FaceScale() { return engine_->Find("PlayButton/Face")->transform().localScale(); }
};

TEST_F(DressTest, TheFigureWearsTheStoredCharacter) {
  struct Case {
    int stored;  // -1: nothing stored
    int shown;
  } cases[] = {
      {-1, 0},  // fresh install: the first character
      {0, 0},  {2, 2},
      {3, 2},   // beyond the lists (a character removed since): the last, as the shop shows
      {-4, 0},  // a corrupt value: the first
  };
  // The case with nothing stored comes first, before this test has written any character.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Launch();
    if (c.stored != -1) engine_->prefs().SetInt("CURRENT_CHARACTER", c.stored);
    engine_->LoadSceneNow("Game");
    // Find returns null for an inactive object, so here and below a non-null result means the part
    // is showing.
    EXPECT_FALSE(engine_->Find("Player/Head0"));  // hidden until the figure starts
    RunFrames(1);
    for (int i = 0; i < 3; ++i) {
      std::string n = std::to_string(i);
      // Checks both directions: the expected index is showing and the other two are hidden.
      EXPECT_EQ(engine_->Find("Player/Head" + n) != nullptr, i == c.shown) << n;
      EXPECT_EQ(engine_->Find("Player/Body" + n) != nullptr, i == c.shown) << n;
    }
    // Out-of-range values such as 3 and -4 must be brought into range without an error being
    // logged.
    EXPECT_TRUE(Trace({"error"}).empty());
  }
}

TEST_F(DressTest, HeldButtonGrowsTowardItsPressedSizeAndShrinksBackOnRelease) {
  Launch().LoadSceneNow("Press");
  RunFrames(1);
  // Pressed is 1.2 times the rest size on each axis: 2 becomes 2.4 and 1 becomes 1.2.
  const Vec3 rest{2, 2, 1}, pressed{2.4f, 2.4f, 1.2f};
  Pointer(InputEvent::Kind::ControlDown);
  RunFrames(1);
  // A third of the gap at 60 frames per second.
  ExpectNear(FaceScale(), rest + (pressed - rest) * (20.0f / 60));
  // Closing a third of the gap per frame leaves (2/3)^60 of it, about 3e-11, far below the
  // tolerance.
  RunFrames(60);
  ExpectNear(FaceScale(), pressed);

  Pointer(InputEvent::Kind::ControlUp);
  RunFrames(1);
  ExpectNear(FaceScale(), pressed + (rest - pressed) * (20.0f / 60));
  RunFrames(60);
  ExpectNear(FaceScale(), rest);
}

TEST_F(DressTest, AVeryLongFrameSnapsThePressStraightToItsTarget) {
  Launch().LoadSceneNow("Press");
  RunFrames(1);
  Pointer(InputEvent::Kind::ControlDown);
  // 0.05 s at rate 20 gives a factor of exactly 1, the whole gap in one frame.
  engine_->RunFrame(engine_->realTime() + 0.05);
  ExpectNear(FaceScale(), {2.4f, 2.4f, 1.2f}, 1e-6f);
  Pointer(InputEvent::Kind::ControlUp);
  // Here the factor would be 5, and it must be held at 1: unclamped, the face would go from 2.4 to
  // 2.4 - 0.4 * 5 = 0.4 instead of 2.
  engine_->RunFrame(engine_->realTime() + 0.25);
  ExpectNear(FaceScale(), {2, 2, 1}, 1e-6f);
}

TEST_F(DressTest, FollowCameraSitsOnItsPointAndLooksBetweenFigureAndPointer) {
  Launch().LoadSceneNow("Follow");
  RunFrames(1);
  Transform& camera = engine_->Find("Camera")->transform();
  ExpectNear(camera.position(), {0, 2, -5});
  // Halfway between the figure at (0, 1, 0) and the pointer at (4, 0, 0).
  Vec3 middle{2, 0.5f, 0};
  ExpectNear(camera.forward(), (middle - Vec3{0, 2, -5}).normalized());

  // The pointer stays put, so the new midpoint is (2, 1.5, 1). One frame must be enough to get
  // there: the camera follows without smoothing.
  engine_->Find("FollowPoint")->transform().SetPosition({1, 3, -6});
  engine_->Find("Figure")->transform().SetPosition({0, 3, 2});
  RunFrames(1);
  ExpectNear(camera.position(), {1, 3, -6});
  ExpectNear(camera.forward(), (Vec3{2, 1.5f, 1} - Vec3{1, 3, -6}).normalized());
}

}  // namespace
}  // namespace fw::testing
