// The character manager: single instance and the stored chosen index.
#include "economy/character_manager.h"

#include "platform/engine.h"
#include "platform/prefs.h"

void CharacterManager::Describe(fw::TypeBuilder<CharacterManager>& t) {
  t.Field("characters", &CharacterManager::characters);
}

void CharacterManager::Awake() {
  fw::Handle<CharacterManager>& instance = *instance_;
  if (instance) {
    fw::DestroyImmediate(gameObject());
    return;
  }
  instance = this;
  fw::DontDestroyOnLoad(gameObject());
}

int CharacterManager::CurrentCharacterIndex() const {
  return fw::Prefs::GetInt(CURRENT_CHARACTER_KEY, 0);
}

void CharacterManager::SetCurrentCharacterIndex(int index) {
  fw::Prefs::SetInt(CURRENT_CHARACTER_KEY, index, /*saveNow=*/true);
}
