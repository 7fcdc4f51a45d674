// The background behind the world: a vertical gradient from `bottom` to `top`
// of the screen (equal colours for a plain one). The first active Sky is drawn;
// with none, these defaults (the palette's sky) are. Main thread.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/palette.h"

namespace fw {

class Sky : public Drawn<DrawKind::Sky> {
  FW_COMPONENT(Sky)
 public:
  // Scene fields: top, bottom.
  static void Describe(TypeBuilder<Sky>& t);

  Color top = palette::kSkyTop;
  Color bottom = palette::kSkyBottom;
};

}  // namespace fw
