// Field declarations of the screen text label.
#include "platform/ui/text.h"

namespace fw {

void Text::Describe(TypeBuilder<Text>& t) {
  t.Field("text", &Text::text).Field("fontSize", &Text::fontSize).Field("color", &Text::color);
}

}  // namespace fw
