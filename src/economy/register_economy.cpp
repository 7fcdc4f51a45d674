// Registers the coins, characters and sound components.
#include "economy/character.h"
#include "economy/character_manager.h"
#include "economy/coin_manager.h"
#include "economy/sound_manager.h"

void RegisterEconomyComponents(fw::ComponentRegistry& r) {
  r.Add<Yarrow::SoundManager>();
  r.Add<Yarrow::CoinManager>();
  r.Add<Character>();
  r.Add<CharacterManager>();
}
