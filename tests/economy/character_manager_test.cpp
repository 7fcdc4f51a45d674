// Characters and their manager: the purchase rules, the unlock flag under the
// upper-cased name, and the stored chosen index.
#include "economy/character_manager.h"

#include <string>
#include <vector>

#include "economy/character.h"
#include "economy/coin_manager.h"
#include "economy/economy_lab.h"
#include "platform/prefs.h"

namespace fw::testing {
namespace {

using Yarrow::CoinManager;

// Counts balance announcements through a plain function, so the counter sits at file level and
// OpenShop has to reset it.
int gAnnouncements = 0;
void CountAnnouncement(int32_t) { ++gAnnouncements; }

class CharacterTest : public EconomyLab {
 protected:
  void SetUp() override {
    EconomyLab::SetUp();
    WriteAsset("prefabs/robo.json", R"({"name": "Robo", "components": [
        {"type": "Character", "characterName": "Robo", "price": 300}]})");
    WriteAsset("prefabs/fenn.json", R"({"name": "Fenn", "components": [
        {"type": "Character", "characterName": "fenn", "isFree": true}]})");
    // Overrides only the name of the robo template, so the price of 300 and the rest stay shared.
    WriteAsset("prefabs/robo_renamed.json", R"({"template": "prefabs/robo.json",
        "set": {":Character.characterName": "roBO"}})");
    WriteAsset("prefabs/nameless.json", R"({"name": "Nameless", "components": [
        {"type": "Character", "price": 5}]})");
    WriteScene("Shop", R"({"name": "Wallet", "components": [{"type": "CoinManager"}]},
        {"name": "Characters", "components": [{"type": "CharacterManager", "characters": [
            {"asset": "prefabs/fenn.json"}, {"asset": "prefabs/robo.json"}]}]})");
    WriteScene("Empty", R"({"name": "Thing"})");
  }
  // Launches with `coins` stored (and the flag under `key`, unless `flag` is
  // negative) and opens the shop's managers.
  void OpenShop(int coins, const std::string& key = "", int flag = -1) {
    gAnnouncements = 0;
    Launch().prefs().DeleteAll();  // each launch a fresh install
    // The balance has to be stored before the scene loads, because CoinManager reads it in its
    // first frame, which RunFrames(1) below provides. The listener is added after that, so only
    // changes made by the test itself are counted.
    engine_->prefs().SetInt(CoinManager::PPK_COINS, coins);
    if (flag >= 0) engine_->prefs().SetInt(key, flag);
    engine_->LoadSceneNow("Shop");
    RunFrames(1);
    CoinManager::CoinsUpdated().Add(&CountAnnouncement);
  }
  // The result is dereferenced without a check, so each template used with it must have a
  // Character on its root object.
  Character& Make(const std::string& tmpl) {
    return *engine_->Instantiate(engine_->LoadPrefab("prefabs/" + tmpl + ".json"))
                .GetComponent<Character>();
  }
  // Looks the wallet up on each call, because every launch creates a new one.
  int Coins() { return CoinManager::Instance()->Coins(); }
};

// Only a stored 1 means owned. With 2 stored, robo is still for sale: 500 - 300 leaves 200 and the
// flag becomes 1. A call on an owned or free character returns true without touching the balance.
TEST_F(CharacterTest, UnlockBuysOnlyWhatIsAffordableAndNotYetOwned) {
  struct Case {
    const char* why;
    const char* tmpl;
    int flag;  // stored before, -1: none
    int coins;
    bool bought;  // true: Unlock returns true
    int coinsAfter;
    int flagAfter;  // -1: never written
  } cases[] = {
      {"exactly the price is enough", "robo", -1, 300, true, 0, 1},
      {"one coin short changes nothing", "robo", -1, 299, false, 299, -1},
      {"already bought: nothing paid again", "robo", 1, 0, true, 0, 1},
      {"a stored value other than 1 is not bought", "robo", 2, 500, true, 200, 1},
      {"a negative balance never buys", "robo", -1, -1000, false, -1000, -1},
      {"free: nothing paid, nothing written", "fenn", -1, 0, true, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string key = c.tmpl == std::string("robo") ? "ROBO" : "FENN";
    OpenShop(c.coins, key, c.flag);
    Character& character = Make(c.tmpl);
    // Only a paid purchase changes anything: one announcement and two stored values, the flag and
    // the balance. Free and already owned characters succeed with neither.
    bool changes = c.bought && c.flag != 1 && c.tmpl == std::string("robo");
    // Counted after the shop is open, so that writes traced during set-up don't enter the
    // difference.
    size_t linesBefore = Trace({"pref"}).size();

    EXPECT_EQ(character.Unlock(), c.bought);
    EXPECT_EQ(Coins(), c.coinsAfter);
    // The default of -1 tells a key that was never written from one that holds 0.
    EXPECT_EQ(Prefs::GetInt(key, -1), c.flagAfter);
    EXPECT_EQ(character.IsUnlocked(), c.bought);
    EXPECT_EQ(gAnnouncements, changes ? 1 : 0);
    EXPECT_EQ(Trace({"pref"}).size() - linesBefore, changes ? 2u : 0u);
  }
}

// Two separate saves could leave a character owned but not paid for if the game stopped between
// them. Here 450 - 300 = 150 has to reach the disk together with the flag, before another frame
// runs.
TEST_F(CharacterTest, APurchaseSavesTheFlagAndTheReducedBalanceInOneWrite) {
  OpenShop(450);
  ASSERT_TRUE(Make("robo").Unlock());
  // On disk before any later frame could save: a restart now sees both.
  PrefsStore disk = OnDisk();
  EXPECT_EQ(disk.GetInt("ROBO"), 1);
  EXPECT_EQ(disk.GetInt(CoinManager::PPK_COINS), 150);

  std::vector<nlohmann::json> lines = Trace({"pref"});
  ASSERT_GE(lines.size(), 2u);
  // Takes the last two lines, so any writes traced earlier don't matter.
  nlohmann::json flag = lines[lines.size() - 2], coins = lines.back();
  // The flag first, then the coins are taken, and that save writes both: no
  // moment on disk holds the flag without the debit.
  EXPECT_EQ(flag["key"], "ROBO");
  EXPECT_EQ(flag["saved"], false);
  EXPECT_EQ(coins["key"], CoinManager::PPK_COINS);
  EXPECT_EQ(coins["value"], 150);
  EXPECT_EQ(coins["saved"], true);
}

TEST_F(CharacterTest, TheFlagIsStoredUnderTheUpperCasedNameWhateverTheTemplatesCase) {
  OpenShop(300);
  Character& robo = Make("robo");
  // The name is already upper-cased when the object has just been made, before anything asks for
  // the flag.
  EXPECT_EQ(robo.characterName, "ROBO");
  EXPECT_EQ(Make("fenn").characterName, "FENN");
  ASSERT_TRUE(robo.Unlock());
  EXPECT_EQ(Prefs::GetInt("ROBO"), 1);
  EXPECT_FALSE(Prefs::HasKey("Robo"));
  // A later version of the template spells the name in another case: still owned.
  EXPECT_TRUE(Make("robo_renamed").IsUnlocked());
}

// The error raised in Awake does not reach the caller: Make returns normally, and the trace
// records which component and callback failed.
TEST_F(CharacterTest, ANamelessCharacterIsReported) {
  OpenShop(0);
  Make("nameless");
  std::vector<nlohmann::json> errors = Trace({"error"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["component"], "Character");
  EXPECT_EQ(errors[0]["callback"], "Awake");
}

// The scene has no CoinManager, so the free path must finish without asking for one. For robo the
// error has to come before the flag is written, or the failed purchase would leave the character
// owned.
TEST_F(CharacterTest, BuyingWithoutAWalletIsASceneErrorButFreeCharactersNeedNone) {
  Launch().LoadSceneNow("Empty");
  RunFrames(1);
  EXPECT_TRUE(Make("fenn").Unlock());
  Character& robo = Make("robo");
  EXPECT_THROW(robo.Unlock(), SceneError);
  EXPECT_FALSE(Prefs::HasKey("ROBO"));
}

TEST_F(CharacterTest, ChosenIndexIsSavedAtOnceAndReadBackAfterARestart) {
  OpenShop(0);
  CharacterManager& manager = *CharacterManager::Instance();
  EXPECT_EQ(manager.CurrentCharacterIndex(), 0);  // nothing stored
  ASSERT_EQ(manager.characters.size(), 2u);
  EXPECT_EQ(manager.characters[1].path(), "prefabs/robo.json");

  manager.SetCurrentCharacterIndex(2);
  EXPECT_EQ(manager.CurrentCharacterIndex(), 2);
  EXPECT_EQ(OnDisk().GetInt(CharacterManager::CURRENT_CHARACTER_KEY), 2);
  nlohmann::json line = Trace({"pref"}).back();
  EXPECT_EQ(line["key"], "CURRENT_CHARACTER");
  EXPECT_EQ(line["saved"], true);

  // Writes past the manager to show that it keeps no copy of the index; the next setter call puts
  // 2 back for the restart check.
  Prefs::SetInt(CharacterManager::CURRENT_CHARACTER_KEY, 4);  // read on every access
  EXPECT_EQ(manager.CurrentCharacterIndex(), 4);
  manager.SetCurrentCharacterIndex(2);
  // This launch does not clear the preferences, so the index carries over. The manager reference
  // belongs to the previous launch, so the instance is fetched again.
  Launch().LoadSceneNow("Shop");
  EXPECT_EQ(CharacterManager::Instance()->CurrentCharacterIndex(), 2);
}

TEST_F(CharacterTest, ManagersOfALaterSceneRemoveThemselves) {
  OpenShop(0);
  // These addresses identify the first pair. Loading the same scene again brings a second pair,
  // and equal addresses with a count of 1 show that the older ones stayed.
  CharacterManager* manager = CharacterManager::Instance().get();
  CoinManager* wallet = CoinManager::Instance().get();
  engine_->LoadScene("Shop");
  RunFrames(1);
  EXPECT_EQ(CharacterManager::Instance().get(), manager);
  EXPECT_EQ(CoinManager::Instance().get(), wallet);
  EXPECT_EQ(Count<CharacterManager>(), 1);
  EXPECT_EQ(Count<CoinManager>(), 1);
}

}  // namespace
}  // namespace fw::testing
