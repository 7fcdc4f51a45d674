// The camera: a perspective view along its transform's forward (+Z, up +Y)
// onto the screen's pixels, origin bottom-left and y up. Conversions between
// world points, screen points and rays through pixels use the same mapping the
// renderer draws with. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics.h"

namespace fw {

template <class T>
class TypeBuilder;

class Camera : public Component {
  FW_COMPONENT(Camera)
 public:
  // Scene fields: fieldOfView, nearClipPlane, farClipPlane, fitAspect.
  static void Describe(TypeBuilder<Camera>& t);

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // 0, or the narrowest aspect (width / height) the scene is laid out for: on a
  // narrower (taller) screen the view widens so that the sides stay in, instead
  // of being cut off.
  float fitAspect = 0;

  // The enabled Camera on the first active object tagged "MainCamera" (in
  // creation order), or nullptr.
  static Camera* main();
  // The same; SceneError when there is none.
  static Camera& RequireMain();

  // The engine's screen size unless SetViewport overrode it.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  void SetViewport(int width, int height);

  // x, y in pixels; z is the distance in front of the camera along its forward.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The inverse: screen.z is the distance in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // From the near plane through the pixel (screen.z is ignored); unit direction.
  Ray ScreenPointToRay(Vec3 screen) const;
  // tan of half the vertical angle of view actually used (fitAspect applied).
  float TanHalfFov() const;

 private:
  int viewportWidth_ = 0;  // 0: the engine's screen
  int viewportHeight_ = 0;
};

}  // namespace fw
