// Dresses the figure in the chosen character: shows that character's head and
// body, which the scene holds hidden. Main thread; acts once, when the figure starts.
#pragma once

#include <vector>

#include "platform/fields.h"
#include "platform/handle.h"

class PlayerControl : public fw::Component {
  FW_COMPONENT(PlayerControl)
 public:
  // Scene fields: PlayersHead, PlayersBody.
  static void Describe(fw::TypeBuilder<PlayerControl>& t);

  // One head and one body per character, in the character manager's order.
  std::vector<fw::Handle<fw::GameObject>> PlayersHead;
  std::vector<fw::Handle<fw::GameObject>> PlayersBody;

  // Shows the head and body of the stored chosen character. An index outside a
  // list is clamped to it, as the shop does, so the figure is never left bare.
  void Start() override;
};
