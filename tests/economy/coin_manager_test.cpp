// The coin wallet: loading the stored balance, stored and announced changes,
// wrap-around at the 32-bit limits, and the single surviving instance.
#include "economy/coin_manager.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "economy/economy_lab.h"
#include "platform/prefs.h"

namespace fw::testing {
namespace {

using Yarrow::CoinManager;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

std::vector<int32_t>& Announced() {
  static std::vector<int32_t> seen;
  return seen;
}
void Record(int32_t coins) { Announced().push_back(coins); }

class CoinManagerTest : public EconomyLab {
 protected:
  void SetUp() override {
    EconomyLab::SetUp();
    Announced().clear();
    WriteScene("Wallet", R"({"name": "Wallet", "components": [
                              {"type": "CoinManager", "initialCoins": 100}]})");
    WriteScene("Later", R"({"name": "Wallet", "components": [
                             {"type": "CoinManager", "initialCoins": 7}]},
                           {"name": "Thing"})");
  }
  // Opens the wallet's scene and runs its first frame.
  CoinManager& OpenWallet() {
    engine_->LoadSceneNow("Wallet");
    RunFrames(1);
    CoinManager::CoinsUpdated().Add(&Record);
    return *CoinManager::Instance();
  }
};

TEST_F(CoinManagerTest, FreshInstallStartsFromInitialCoinsAndWritesNothing) {
  Launch().LoadSceneNow("Wallet");
  EXPECT_EQ(CoinManager::Instance()->Coins(), 0);  // loaded at its first frame, not before
  RunFrames(1);
  EXPECT_EQ(CoinManager::Instance()->Coins(), 100);
  RunFrames(120);
  EXPECT_FALSE(Prefs::HasKey(CoinManager::PPK_COINS));
  EXPECT_TRUE(Trace({"pref"}).empty());
}

TEST_F(CoinManagerTest, ChangesAreStoredAnnouncedAndSurviveARestart) {
  Launch();
  CoinManager& wallet = OpenWallet();
  wallet.AddCoins(10);
  EXPECT_EQ(wallet.Coins(), 110);
  EXPECT_EQ(Prefs::GetInt(CoinManager::PPK_COINS), 110);
  EXPECT_EQ(Announced(), std::vector<int32_t>{110});

  wallet.RemoveCoins(150);  // not clamped: callers check first
  EXPECT_EQ(wallet.Coins(), -40);
  EXPECT_EQ(Announced(), (std::vector<int32_t>{110, -40}));
  std::vector<nlohmann::json> prefs = Trace({"pref"});
  ASSERT_EQ(prefs.size(), 2u);
  EXPECT_EQ(prefs[1]["value"], -40);
  EXPECT_EQ(prefs[1]["saved"], false);  // left to the store's own saving

  RunFrames(70);  // the store saves within a second
  Launch();
  EXPECT_EQ(OpenWallet().Coins(), -40);
}

TEST_F(CoinManagerTest, ResetReloadsTheStoredBalanceWithoutAnEvent) {
  Launch();
  CoinManager& wallet = OpenWallet();
  wallet.AddCoins(5);
  Prefs::SetInt(CoinManager::PPK_COINS, 42);
  wallet.Reset();
  EXPECT_EQ(wallet.Coins(), 42);
  EXPECT_EQ(Announced(), std::vector<int32_t>{105});
}

TEST_F(CoinManagerTest, BalanceWrapsAroundAtThe32BitLimits) {
  struct Case {
    int32_t stored;
    bool add;
    int32_t amount;
    int32_t want;
  } cases[] = {
      {kMax, true, 1, kMin},   // one past the top
      {kMin, false, 1, kMax},  // one below the bottom
      {0, false, kMin, kMin},  // negating the smallest value
      {kMax, true, kMax, -2},  // two large gains
      {-5, true, -10, -15},    // a negative amount is a loss
      {kMin, true, kMin, 0},   // two large losses
  };
  for (const Case& c : cases) {
    Launch().prefs().SetInt(CoinManager::PPK_COINS, c.stored);
    CoinManager& wallet = OpenWallet();
    if (c.add)
      wallet.AddCoins(c.amount);
    else
      wallet.RemoveCoins(c.amount);
    EXPECT_EQ(wallet.Coins(), c.want) << c.stored << (c.add ? " + " : " - ") << c.amount;
    EXPECT_EQ(Prefs::GetInt(CoinManager::PPK_COINS), c.want);
  }
}

TEST_F(CoinManagerTest, ACopyInALaterSceneRemovesItselfAtOnce) {
  Launch();
  CoinManager& wallet = OpenWallet();
  wallet.AddCoins(3);
  engine_->LoadScene("Later");
  RunFrames(1);
  // The copy's object is gone before its first frame; the first wallet keeps its balance.
  EXPECT_EQ(CoinManager::Instance().get(), &wallet);
  EXPECT_EQ(Count<CoinManager>(), 1);
  EXPECT_EQ(wallet.Coins(), 103);
  EXPECT_NE(engine_->Find("Thing"), nullptr);

  // Once the wallet is destroyed, the next one created takes its place.
  DestroyImmediate(wallet.gameObject());
  engine_->LoadScene("Later");
  RunFrames(1);
  ASSERT_TRUE(CoinManager::Instance());
  EXPECT_EQ(CoinManager::Instance()->Coins(), 103);  // the stored balance, not initialCoins
}

}  // namespace
}  // namespace fw::testing
