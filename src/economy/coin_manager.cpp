// The coin wallet: single instance, wrap-around arithmetic, stored and announced changes.
#include "economy/coin_manager.h"

#include "common/single_instance.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace Yarrow {

namespace {

// 32-bit sums wrap around as two's complement instead of overflowing.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrappingSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void CoinManager::Describe(fw::TypeBuilder<CoinManager>& t) {
  t.Field("initialCoins", &CoinManager::initialCoins);
}

void CoinManager::Awake() { ClaimSingleInstance(*this, *instance_); }

void CoinManager::AddCoins(int32_t amount) { Store(WrappingAdd(_coins, amount), false); }

void CoinManager::RemoveCoins(int32_t amount, bool saveNow) {
  Store(WrappingSub(_coins, amount), saveNow);
}

void CoinManager::Reset() { _coins = fw::Prefs::GetInt(PPK_COINS, initialCoins); }

void CoinManager::Store(int32_t coins, bool saveNow) {
  _coins = coins;
  fw::Prefs::SetInt(PPK_COINS, _coins, saveNow);
  CoinsUpdated().Invoke(_coins);
}

}  // namespace Yarrow
