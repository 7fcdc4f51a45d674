// The figure's dress, chosen by the stored character index.
#include "player/player_control.h"

#include <algorithm>
#include <string>

#include "economy/character_manager.h"
#include "platform/errors.h"
#include "platform/prefs.h"

namespace {

// Start reads one stored index and uses it for both lists, each bounded by its own size through
// Pick: with three entries, -1 picks entry 0 and 7 picks entry 2.
fw::GameObject& Pick(const std::vector<fw::Handle<fw::GameObject>>& list, int index,
                     const char* field) {
  // This check has to come before the clamp: on an empty list size() - 1 wraps around and no
  // longer bounds the index.
  if (list.empty()) throw fw::SceneError(std::string("PlayerControl.") + field + " is empty");
  return *list[std::min<size_t>(std::max(index, 0), list.size() - 1)];
}

}  // namespace

void PlayerControl::Describe(fw::TypeBuilder<PlayerControl>& t) {
  t.Field("PlayersHead", &PlayerControl::PlayersHead)
      .Field("PlayersBody", &PlayerControl::PlayersBody);
}

void PlayerControl::Start() {
  int index = fw::Prefs::GetInt(CharacterManager::CURRENT_CHARACTER_KEY, 0);
  Pick(PlayersHead, index, "PlayersHead").SetActive(true);
  Pick(PlayersBody, index, "PlayersBody").SetActive(true);
}
