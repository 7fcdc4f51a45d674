// The coin label's text: two blanks, then the balance.
#include "level/coin_update.h"

#include <string>

#include "economy/coin_manager.h"

void CoinUpdate::Show() {
  TotalCoins->text = "  " + std::to_string(Yarrow::CoinManager::Instance()->Coins());
}
