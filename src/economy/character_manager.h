// The character list in shop order and the chosen character's stored index.
// Survives scene changes; a copy in a later scene removes itself. Main thread only.
#pragma once

#include <vector>

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/prefab.h"
#include "platform/shared.h"

class CharacterManager : public fw::Component {
  FW_COMPONENT(CharacterManager)
 public:
  static constexpr const char* CURRENT_CHARACTER_KEY = "CURRENT_CHARACTER";

  // Scene field: characters.
  static void Describe(fw::TypeBuilder<CharacterManager>& t);

  // The live manager; dereferencing it before one exists is a scene error.
  static fw::Handle<CharacterManager> Instance() { return *instance_; }

  // Templates carrying a Character, in shop order. The figure's head and body
  // lists follow the same order.
  std::vector<fw::Prefab> characters;

  void Awake() override;

  // Read from the store on every access (default 0); setting it saves to disk at once.
  int CurrentCharacterIndex() const;
  void SetCurrentCharacterIndex(int index);

 private:
  static inline fw::Shared<fw::Handle<CharacterManager>> instance_{};
};
