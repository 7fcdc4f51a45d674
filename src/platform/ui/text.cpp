// Field declarations of the screen text label.
#include "platform/ui/text.h"

namespace fw {

void Text::Describe(TypeBuilder<Text>& t) {
  t.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize, Limits::Above(0))
      .Field("color", &Text::color)
      .Field("font", &Text::font)
      .Field("bold", &Text::bold)
      .Field("alignment", &Text::alignment)
      .Field("raycastTarget", &Text::raycastTarget);
}

}  // namespace fw
