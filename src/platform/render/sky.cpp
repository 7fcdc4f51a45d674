// Field declarations of the background.
#include "platform/render/sky.h"

namespace fw {

void Sky::Describe(TypeBuilder<Sky>& t) { t.Field("top", &Sky::top).Field("bottom", &Sky::bottom); }

}  // namespace fw
