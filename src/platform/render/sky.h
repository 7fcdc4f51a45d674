// The background behind the world: a vertical gradient from `bottom` to `top`
// of the screen (equal colours for a plain one). The first active Sky is drawn;
// with none, the palette's sky colours are.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace fw {

class Sky : public Component {
  FW_COMPONENT(Sky)
 public:
  // Scene fields: top, bottom.
  static void Describe(TypeBuilder<Sky>& t);

  Color top{0.55f, 0.78f, 0.96f, 1};
  Color bottom{0.93f, 0.96f, 1.0f, 1};
};

}  // namespace fw
