// A character's unlock flag and its purchase from the coin wallet.
#include "economy/character.h"

#include "economy/coin_manager.h"
#include "platform/errors.h"
#include "platform/prefs.h"
#include "platform/text_format.h"

namespace {

constexpr int kBought = 1;

}  // namespace

void Character::Describe(fw::TypeBuilder<Character>& t) {
  t.Field("characterSequenceNumber", &Character::characterSequenceNumber)
      .Field("characterName", &Character::characterName)
      .Field("price", &Character::price)
      .Field("isFree", &Character::isFree);
}

void Character::Awake() {
  if (characterName.empty()) throw fw::SceneError("a character needs a characterName");
  characterName = fw::ToUpperInvariant(characterName);
}

bool Character::IsUnlocked() const {
  return isFree || fw::Prefs::GetInt(characterName, 0) == kBought;
}

bool Character::Unlock() {
  if (IsUnlocked()) return true;
  Yarrow::CoinManager& wallet = *Yarrow::CoinManager::Instance();
  if (wallet.Coins() < price) return false;
  // Flag and debit reach the disk in one atomic save: a crash keeps both or neither.
  fw::Prefs::SetInt(characterName, kBought);
  wallet.RemoveCoins(price, /*saveNow=*/true);
  return true;
}
