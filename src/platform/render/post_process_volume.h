// Puts shared post-processing settings in force: the renderer applies the
// colorize colour of the first active volume to the world (not to screen
// controls): the frame turns toward its grey image tinted by the colour, as
// far as the colour's alpha says (0: unchanged, 255: fully tinted grey). Main thread.
#pragma once

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/post_processing.h"
#include "platform/render/draw_list.h"

namespace fw {

class PostProcessVolume : public Drawn<DrawKind::Volume> {
  FW_COMPONENT(PostProcessVolume)
 public:
  // Scene fields: profile ({"asset": "postfx/Game.json"}, the same asset the game writes).
  static void Describe(TypeBuilder<PostProcessVolume>& t);

  PostProcessProfile profile;
};

}  // namespace fw
