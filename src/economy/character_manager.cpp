// The character manager: single instance and the stored chosen index.
#include "economy/character_manager.h"

#include "common/single_instance.h"
#include "platform/engine.h"
#include "platform/prefs.h"

// Keeps the chosen character as a number in the preferences alone, with no copy in memory: the
// getter reads and the setter writes the same key.
void CharacterManager::Describe(fw::TypeBuilder<CharacterManager>& t) {
  t.Field("characters", &CharacterManager::characters);
}

void CharacterManager::Awake() { ClaimSingleInstance(*this, *instance_); }

int CharacterManager::CurrentCharacterIndex() const {
  return fw::Prefs::GetInt(CURRENT_CHARACTER_KEY, 0);
}

// The index is stored unchecked; the shop clamps it when building its row.
void CharacterManager::SetCurrentCharacterIndex(int index) {
  fw::Prefs::SetInt(CURRENT_CHARACTER_KEY, index, /*saveNow=*/true);
}
