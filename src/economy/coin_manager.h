// The coin wallet: the one balance of coins, cached from the stored preferences;
// AddCoins/RemoveCoins store and announce every change.
// Survives scene changes; a copy in a later scene removes itself. Main thread only.
#pragma once

#include <cstdint>

#include "platform/event.h"
#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/shared.h"

namespace Yarrow {

class CoinManager : public fw::Component {
  FW_COMPONENT(CoinManager)
 public:
  static constexpr const char* PPK_COINS = "Fennwick_COINS";

  // Scene field: initialCoins.
  static void Describe(fw::TypeBuilder<CoinManager>& t);

  // The live wallet; dereferencing it before one exists is a scene error.
  static fw::Handle<CoinManager> Instance() { return *instance_; }
  // Raised after every change with the new balance.
  static fw::Event<int32_t>& CoinsUpdated() { return *coinsUpdated_; }

  int32_t initialCoins = 0;  // the balance of a fresh install

  void Awake() override;
  void Start() override { Reset(); }

  // The balance in memory. Setting it neither stores nor announces.
  int32_t Coins() const { return _coins; }
  void Coins(int32_t value) { _coins = value; }

  // Any sign; the balance wraps around at the 32-bit limits.
  void AddCoins(int32_t amount);
  // Does not keep the balance from going negative: callers check first. `saveNow`
  // asks the store to write to disk at once, as a purchase does.
  void RemoveCoins(int32_t amount, bool saveNow = false);
  // Reloads the stored balance, or initialCoins when none is stored. No event.
  void Reset();

 private:
  void Store(int32_t coins, bool saveNow);

  static inline fw::Shared<fw::Handle<CoinManager>> instance_{};
  static inline fw::Shared<fw::Event<int32_t>> coinsUpdated_{};

  int32_t _coins = 0;
};

}  // namespace Yarrow
