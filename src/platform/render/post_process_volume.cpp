// Field declarations of the post-processing volume.
#include "platform/render/post_process_volume.h"

namespace fw {

void PostProcessVolume::Describe(TypeBuilder<PostProcessVolume>& t) {
  t.Field("profile", &PostProcessVolume::profile);
}

}  // namespace fw
