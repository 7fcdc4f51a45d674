// The camera's mapping between world points, screen pixels (origin
// bottom-left, y up) and rays, and how the main camera is found.
#include "platform/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "test_support/engine_lab.h"

namespace {

using fw::Vec3;

class CameraTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    fw::EngineConfig c = Config();
    c.screenWidth = 720;
    c.screenHeight = 1280;
    NewEngine(c);
  }
  fw::Camera& MakeCamera(const char* name, Vec3 pos, Vec3 euler, const char* tag = "MainCamera") {
    fw::GameObject& o = engine_->CreateObject(name);
    o.SetTag(tag);
    o.transform().SetPosition(pos);
    o.transform().SetEulerAngles(euler);
    return *o.AddComponent<fw::Camera>();
  }
  static void ExpectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
  }
};

TEST_F(CameraTest, ScreenAxesFollowTheViewWithTheOriginBottomLeft) {
  fw::Camera& cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  float edge = 10 * std::tan(30 * fw::mathf::kDeg2Rad);  // half the 60° view at depth 10
  ExpectNear(cam.WorldToScreenPoint({0, 0, 10}), {360, 640, 10}, 1e-3f);
  ExpectNear(cam.WorldToScreenPoint({0, edge, 10}), {360, 1280, 10}, 1e-2f);
  // The camera looks along +Z, so its right-hand side is -X.
  ExpectNear(cam.WorldToScreenPoint({-edge * 720 / 1280.0f, -edge, 10}), {720, 0, 10}, 1e-2f);
  cam.SetViewport(100, 50);
  ExpectNear(cam.WorldToScreenPoint({0, 0, 4}), {50, 25, 4}, 1e-4f);
}

// A scene laid out for 9:16 keeps its sides on a taller screen; a wider one is as before.
TEST_F(CameraTest, FitAspectKeepsTheSidesInOnTallerScreens) {
  fw::Camera& cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  cam.fitAspect = 720 / 1280.0f;
  float side = 10 * std::tan(30 * fw::mathf::kDeg2Rad) * 720 / 1280.0f;  // the 9:16 right edge
  ExpectNear(cam.WorldToScreenPoint({-side, 0, 10}), {720, 640, 10}, 1e-2f);
  cam.SetViewport(540, 1170);  // taller than 9:16: the same point is still on the edge
  ExpectNear(cam.WorldToScreenPoint({-side, 0, 10}), {540, 585, 10}, 1e-2f);
  cam.SetViewport(1000, 1000);  // wider: the vertical view is the scene's own
  float top = 10 * std::tan(30 * fw::mathf::kDeg2Rad);
  ExpectNear(cam.WorldToScreenPoint({0, top, 10}), {500, 1000, 10}, 1e-2f);
}

TEST_F(CameraTest, WorldAndScreenPointsRoundTrip) {
  fw::Camera& cam = MakeCamera("Cam", {1, 2, -5}, {10, 30, 5});
  cam.fieldOfView = 45;
  for (Vec3 world : {Vec3{0, 0, 0}, Vec3{3, -1, 4}, Vec3{-2, 5, 20}}) {
    Vec3 screen = cam.WorldToScreenPoint(world);
    EXPECT_GT(screen.z, 0);
    ExpectNear(cam.ScreenToWorldPoint(screen), world, 1e-3f);
  }
  for (Vec3 screen : {Vec3{0, 0, 0.3f}, Vec3{700, 1200, 15}, Vec3{123, 456, 7}})
    ExpectNear(cam.WorldToScreenPoint(cam.ScreenToWorldPoint(screen)), screen, 1e-2f);
}

TEST_F(CameraTest, RayThroughAPixelHitsWhatIsDrawnThere) {
  fw::Camera& cam = MakeCamera("Cam", {0, 3, -10}, {15, -20, 0});
  Vec3 target = cam.ScreenToWorldPoint({100, 200, 20});
  fw::GameObject& box = engine_->CreateObject("Target");
  box.transform().SetPosition(target);
  box.AddComponent<fw::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});

  fw::Ray ray = cam.ScreenPointToRay({100, 200, 0});
  EXPECT_NEAR(cam.WorldToScreenPoint(ray.origin).z, cam.nearClipPlane, 1e-4f);
  EXPECT_NEAR(ray.direction.magnitude(), 1, 1e-5f);
  fw::RaycastHit hit;
  ASSERT_TRUE(fw::Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Target");
}

TEST_F(CameraTest, MainIsTheEnabledCameraOnTheFirstActiveTaggedObject) {
  EXPECT_EQ(fw::Camera::main(), nullptr);
  EXPECT_THROW(fw::Camera::RequireMain(), fw::SceneError);

  MakeCamera("Other", {0, 0, 0}, {0, 0, 0}, "Untagged");
  fw::Camera& off = MakeCamera("Off", {0, 0, 0}, {0, 0, 0});
  off.gameObject().SetActive(false);
  fw::Camera& disabled = MakeCamera("Disabled", {0, 0, 0}, {0, 0, 0});
  disabled.SetEnabled(false);
  EXPECT_EQ(fw::Camera::main(), nullptr);

  fw::Camera& live = MakeCamera("Live", {0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(fw::Camera::main(), &live);
  off.gameObject().SetActive(true);
  EXPECT_EQ(&fw::Camera::RequireMain(), &off);  // created first
}

}  // namespace
