// Camera: projection between the world and the screen's pixels.
#include "platform/camera.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/fields.h"

namespace fw {

void Camera::Describe(TypeBuilder<Camera>& t) {
  // A zero fieldOfView would make WorldToScreenPoint divide by zero, and a zero nearClipPlane
  // would leave ScreenPointToRay no direction to normalise.
  t.Field("fieldOfView", &Camera::fieldOfView, {.min = 0, .max = 180, .aboveMin = true})
      .Field("nearClipPlane", &Camera::nearClipPlane, Limits::Above(0))
      .Field("farClipPlane", &Camera::farClipPlane, Limits::Above(0))
      .Field("fitAspect", &Camera::fitAspect);
}

Camera* Camera::main() {
  // The camera check is part of the search, so a tagged object whose camera is disabled does not
  // count as a match. Nothing is cached between calls.
  GameObject* o = Engine::Current().FindWithTag("MainCamera", [](const GameObject& g) {
    auto* cam = g.GetComponent<Camera>();
    return cam && cam->isActiveAndEnabled();
  });
  return o ? o->GetComponent<Camera>() : nullptr;
}

Camera& Camera::RequireMain() {
  Camera* cam = main();
  if (!cam) throw SceneError("no active camera on an object tagged MainCamera");
  return *cam;
}

int Camera::pixelWidth() const {
  // Width and height fall back separately: a zero or negative override uses the engine's
  // configured size for that dimension alone.
  return viewportWidth_ > 0 ? viewportWidth_ : gameObject().engine().config().screenWidth;
}

int Camera::pixelHeight() const {
  return viewportHeight_ > 0 ? viewportHeight_ : gameObject().engine().config().screenHeight;
}

float Camera::aspect() const {
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

void Camera::SetViewport(int width, int height) {
  viewportWidth_ = width;
  viewportHeight_ = height;
}

float Camera::TanHalfFov() const {
  float t = std::tan(fieldOfView * mathf::kDeg2Rad * 0.5f);
  float a = aspect();
  // Scaling by fitAspect / a keeps the horizontal extent, tan times aspect, at t * fitAspect. With
  // fitAspect 1.5 on a 0.75 screen the tangent doubles, and 2t * 0.75 = 1.5t.
  return fitAspect > 0 && a > 0 && a < fitAspect ? t * fitAspect / a : t;
}

// In the camera's frame, screen right is local -X (the world is right-handed
// and the camera looks along +Z), screen up is local +Y.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  // Depth must not be zero, as it is divided by below. A point behind the camera has negative
  // depth and comes out mirrored in x and y, so check z before using them.
  Vec3 local = transform().rotation().inverse() * (world - transform().position());
  float depth = local.z;
  float halfHeight = depth * TanHalfFov();
  float ndcX = -local.x / (halfHeight * aspect());
  float ndcY = local.y / halfHeight;
  return {(ndcX + 1) * 0.5f * static_cast<float>(pixelWidth()),
          (ndcY + 1) * 0.5f * static_cast<float>(pixelHeight()), depth};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  float ndcX = screen.x / static_cast<float>(pixelWidth()) * 2 - 1;
  float ndcY = screen.y / static_cast<float>(pixelHeight()) * 2 - 1;
  float halfHeight = screen.z * TanHalfFov();
  Vec3 local{-ndcX * halfHeight * aspect(), ndcY * halfHeight, screen.z};
  return transform().position() + transform().rotation() * local;
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
  // The near plane stands in for screen.z because a depth of 0 would map every pixel to the
  // camera's own position.
  Vec3 onNear = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  return {onNear, (onNear - transform().position()).normalized()};
}

}  // namespace fw
