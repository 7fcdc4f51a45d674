// Drag-to-scroll: while the primary pointer is held, moves its object against
// the drag by the drag's world length at a fixed depth in front of a camera,
// measured from where the object was when the press began. Main thread.
#pragma once

#include <optional>

#include "platform/camera.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/math.h"

class ScrollBehavior : public fw::Component {
  FW_COMPONENT(ScrollBehavior)
 public:
  // Scene fields: referenceCamera, isXAxisEnabled, isYAxisEnabled, precision.
  static void Describe(fw::TypeBuilder<ScrollBehavior>& t);

  fw::Vec3 startPosition;                  // the object's world position when the press began
  fw::Vec3 scrollStartPosition;            // pixels: the pointer then
  std::optional<fw::Vec3> lastDelta;       // kept across presses
  fw::Handle<fw::Camera> referenceCamera;  // else a Camera on this object, else the main one
  bool isXAxisEnabled = false;
  bool isYAxisEnabled = true;
  float precision = 1;  // pixels: drags this long or shorter are ignored

  bool IsScrolling() const { return isScrolling_; }

  void Awake() override;
  void Update() override;
  void CheckIsScrolling();
  void UpdatePosition();

 private:
  bool isScrolling_ = false;
};
