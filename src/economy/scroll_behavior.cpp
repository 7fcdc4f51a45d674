// Drag-to-scroll of any object, typically a camera.
#include "economy/scroll_behavior.h"

#include "platform/input.h"

namespace {

// Moves the object opposite to a held pointer drag. Update first settles whether a press is
// running and where it began, then places the object from that start, so the position is
// recomputed rather than accumulated.
constexpr int kPointer = 0;
constexpr float kDepth = 0.3f;          // world units in front of the camera
constexpr float kSameDelta = 0.00001f;  // pixels: a drag that has not changed

}  // namespace

void ScrollBehavior::Describe(fw::TypeBuilder<ScrollBehavior>& t) {
  t.Field("referenceCamera", &ScrollBehavior::referenceCamera)
      .Field("isXAxisEnabled", &ScrollBehavior::isXAxisEnabled)
      .Field("isYAxisEnabled", &ScrollBehavior::isYAxisEnabled)
      .Field("precision", &ScrollBehavior::precision);
}

// A camera set in the scene wins; the fallbacks are tried only when there is none.
void ScrollBehavior::Awake() {
  if (referenceCamera) return;
  referenceCamera = GetComponent<fw::Camera>();
  if (!referenceCamera) referenceCamera = fw::Camera::main();
}

void ScrollBehavior::Update() {
  CheckIsScrolling();
  UpdatePosition();
}

// The button not being held also ends the scroll, so a release that was never reported cannot
// leave it running.
void ScrollBehavior::CheckIsScrolling() {
  if (fw::Input::GetMouseButtonDown(kPointer)) {
    isScrolling_ = true;
    startPosition = transform().position();
    scrollStartPosition = fw::Input::mousePosition();
  } else if (fw::Input::GetMouseButtonUp(kPointer) || !fw::Input::GetMouseButton(kPointer)) {
    isScrolling_ = false;
  }
}

void ScrollBehavior::UpdatePosition() {
  if (!isScrolling_) return;
  fw::Vec3 delta = fw::Input::mousePosition() - scrollStartPosition;
  if (lastDelta && (*lastDelta - delta).magnitude() < kSameDelta) return;
  if (delta.magnitude() <= precision) return;
  lastDelta = delta;
  const fw::Camera& camera = *referenceCamera;
  // Subtracting the world point of pixel (0, 0) cancels the camera's own position and leaves only
  // the drag's world offset at kDepth.
  fw::Vec3 a = camera.ScreenToWorldPoint({delta.x, delta.y, kDepth});
  fw::Vec3 b = camera.ScreenToWorldPoint({0, 0, kDepth});
  // A disabled axis subtracts 0 and so stays at its value from the press.
  transform().SetPosition({startPosition.x - (isXAxisEnabled ? a.x - b.x : 0),
                           startPosition.y - (isYAxisEnabled ? a.y - b.y : 0), startPosition.z});
}
