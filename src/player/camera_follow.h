// A simple follow camera: sits on a moving follow point and looks at the
// midpoint between the figure and a pointer object. Main thread; every frame.
#pragma once

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/math.h"

class CameraFollow : public fw::Component {
  FW_COMPONENT(CameraFollow)
 public:
  // Scene fields: followPoint, pointer, player.
  static void Describe(fw::TypeBuilder<CameraFollow>& t);

  fw::Handle<fw::Transform> followPoint, pointer, player;
  fw::Vec3 start;  // the follow point's position when the component started

  void Start() override;
  void Update() override;
};
