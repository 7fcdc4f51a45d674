// The renderer's matrices agree with the transforms and the camera: a world
// matrix maps a local point where the transform does, and the view and
// projection put a world point on the pixel the camera's conversion names.
#include "platform/render/mat4.h"

#include <gtest/gtest.h>

#include "platform/camera.h"
#include "test_support/engine_lab.h"

namespace {

using fw::Mat4;
using fw::Vec3;

// `m` applied to the point `p`, divided by w.
Vec3 Apply(const Mat4& m, Vec3 p) {
  float v[4] = {p.x, p.y, p.z, 1}, out[4] = {};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) out[r] += m.at(r, k) * v[k];
  return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

void ExpectNear(Vec3 a, Vec3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class Mat4Test : public fw::testing::EngineLab {};

TEST_F(Mat4Test, AWorldMatrixMapsLocalPointsAsTheTransformDoes) {
  fw::Engine& e = NewEngine();
  fw::GameObject& parent = e.CreateObject("Parent");
  parent.transform().SetPosition({1, 2, 3});
  parent.transform().SetEulerAngles({10, 70, -20});
  parent.transform().SetLocalScale({1.5f, 1.5f, 1.5f});  // uniform: no skew in the child
  fw::GameObject& child = e.CreateObject("Child", &parent.transform());
  child.transform().SetLocalPosition({-0.5f, 1, 2});
  child.transform().SetLocalEulerAngles({0, -35, 80});
  child.transform().SetLocalScale({1, 3, 0.25f});
  const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2.5f, 4, 0.75f}};
  for (const fw::Transform* t : {&parent.transform(), &child.transform()})
    for (Vec3 p : points) ExpectNear(Apply(fw::WorldMatrix(*t), p), t->TransformPoint(p), 1e-4f);
}

TEST_F(Mat4Test, TheViewProjectionPutsAPointOnThePixelTheCameraNames) {
  fw::EngineConfig c = Config();
  c.screenWidth = 720;
  c.screenHeight = 1280;
  fw::Engine& e = *(engine_ = std::make_unique<fw::Engine>(c));
  fw::GameObject& o = e.CreateObject("Main Camera");
  o.transform().SetPosition({0.5f, 3, -8});
  o.transform().SetEulerAngles({15, 20, 0});
  auto& cam = *o.AddComponent<fw::Camera>();
  Mat4 viewProj = fw::ViewProjection(cam, o.transform().position());
  const Vec3 points[] = {{0, 0, 0}, {1.5f, -1, 2}, {-3, 4, 10}, {0.2f, 2.5f, -4}};
  for (Vec3 p : points) {
    Vec3 ndc = Apply(viewProj, p), screen = cam.WorldToScreenPoint(p);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * 720, screen.x, 0.05f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * 1280, screen.y, 0.05f);
  }
}

}  // namespace
