// The banner's screen-wide strip: sized once at start from the screen width, so
// the layout keeps its band clear. It survives scene changes.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ui/rect.h"

class Banner : public fw::Component {
  FW_COMPONENT(Banner)
 public:
  static void Describe(fw::TypeBuilder<Banner>&) {}

  fw::Handle<fw::RectTransform> banner;

  // Survives scene loads, takes its own rectangle (a scene error without one) and sizes it.
  void Start() override;
  void adjustBannerSize();

  // Width: screen width + 640; height: the whole part of (screen width / 6.4) + 25.
  static fw::Vec2 SizeFor(int screenWidth);
};
