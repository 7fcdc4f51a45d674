// Loading the ads configuration asset: the shipped file, broken files, and
// keeping the loaded asset for the engine's run.
#include "ads/ads_info_setting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "ads/zubra_ads_base.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/trace.h"
#include "test_support/engine_lab.h"
#include "test_support/trace_reader.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Most tests write an AdsSetting.json into a temporary assets tree, start an engine on it and read
// the configuration through ZubraAdsBase::Setting(); one points the engine at the shipped assets
// instead. The file is written before the engine starts, because an engine keeps the setting it
// has loaded. Load errors are read back from the engine's trace, so logging is switched on for
// each test.
class AdsInfoSettingTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    logWasOn_ = fw::Log::enabled();
    fw::Log::SetEnabled(true);
    std::filesystem::create_directories(dir_.path() / "assets/resources/Zubra");
  }
  void TearDown() override {
    // The engine is destroyed before the global log switch goes back to the state SetUp found.
    engine_.reset();
    fw::Log::SetEnabled(logWasOn_);
  }
  void WriteSetting(const std::string& json) {
    std::ofstream(dir_.path() / "assets/resources/Zubra/AdsSetting.json") << json;
  }
  void StartEngine(std::filesystem::path assets) {
    assets_ = std::move(assets);
    NewEngine();
  }
  void StartEngine() { StartEngine(dir_.path() / "assets"); }
  std::vector<std::string> Logs() {
    // Flushed first, so that lines still buffered are in the trace file when it is read back.
    engine_->trace().Flush();
    return fw::testing::TracedLogMessages(TracePath());
  }

  bool logWasOn_ = false;
};

TEST_F(AdsInfoSettingTest, TheShippedAssetLoads) {
  StartEngine(FW_SOURCE_ASSETS);
  const Zubra::AdsInfoSetting& s = ZubraAdsBase::Setting();
  EXPECT_THAT(Logs(), IsEmpty());
  // A failed load would leave bannerId empty, so these checks also show that the file was really
  // read.
  for (const std::string* id : {&s.bannerId, &s.interstitialId, &s.rewardId, &s.appOpenId})
    EXPECT_THAT(*id, ::testing::HasSubstr("placeholder"));
}

TEST_F(AdsInfoSettingTest, FieldsLeftOutKeepTheValuesOfAFreshAsset) {
  WriteSetting(R"({"type": "AdsInfoSetting", "rewardId": "r-1", "forceAdsCd": 45.5,
                   "noRewardAd": true})");
  StartEngine();
  const Zubra::AdsInfoSetting& s = ZubraAdsBase::Setting();
  EXPECT_EQ(s.rewardId, "r-1");
  // 45.5 has an exact float representation, so plain equality is enough here.
  EXPECT_EQ(s.forceAdsCd, 45.5f);
  EXPECT_TRUE(s.noRewardAd);
  EXPECT_EQ(s.bannerId, "");
  EXPECT_EQ(s.interstitialAdsCd, 30.0f);
  EXPECT_EQ(s.appOpenAdsProtectionCd, 5.0f);
  EXPECT_FALSE(s.needAppOpenAdsProtection);
  EXPECT_FALSE(s.topBanner);
}

TEST_F(AdsInfoSettingTest, ABrokenAssetIsOneLoggedErrorAndAFreshAssetsValues) {
  struct Case {
    const char* file;
    const char* message;  // logged after "Error Zubra Setting", with no separator
  } cases[] = {
      {R"([1, 2])", "resources/Zubra/AdsSetting.json: expected an object"},
      {R"({"forceAdsCd": 5})",
       "resources/Zubra/AdsSetting.json: type: expected \"AdsInfoSetting\", not nothing"},
      {R"({"type": "AdsInfoSetting", "forceAdsCd": "soon"})",
       "resources/Zubra/AdsSetting.json: forceAdsCd: expected a number, not \"soon\""},
      {R"({"type": "AdsInfoSetting", "topBaner": true})",
       "resources/Zubra/AdsSetting.json: topBaner: unknown field"},
      {R"({"type": "AdsInfoSetting", "bannerId": 7})",
       "resources/Zubra/AdsSetting.json: bannerId: expected a string"},
      // An endless protection time held the boot screen up for good.
      {R"({"type": "AdsInfoSetting", "appOpenAdsProtectionCd": "Infinity"})",
       "resources/Zubra/AdsSetting.json: appOpenAdsProtectionCd: inf is not a finite number"},
      {R"({"type": "AdsInfoSetting", "interstitialAdsCd": -1})",
       "resources/Zubra/AdsSetting.json: interstitialAdsCd: -1 is out of range: expected at least "
       "0"},
      {R"({"type": "AdsInfoSetting", "forceAdsCd": 1e999})",
       "resources/Zubra/AdsSetting.json: number overflow parsing '1e999'"},
      {"",
       "resources/Zubra/AdsSetting.json: parse error at line 1, column 1: syntax error while "
       "parsing value - unexpected end of input; expected '[', '{', or a literal"},
  };
  // Each pass overwrites the same file and starts a new engine, so a setting kept by the previous
  // pass cannot hide this one's error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteSetting(c.file);
    StartEngine();
    const Zubra::AdsInfoSetting& s = ZubraAdsBase::Setting();
    ZubraAdsBase::Setting();  // loaded once: no second error
    // A refused file contributes none of its values: the second case gives forceAdsCd as 5, yet 60
    // is expected.
    EXPECT_EQ(s.forceAdsCd, 60.0f);
    EXPECT_EQ(s.bannerId, "");
    // Exactly one line may be logged, although Setting() was called twice; for the first case it
    // ends in "Settingresources/Zubra/AdsSetting.json: expected an object".
    EXPECT_THAT(Logs(), ElementsAre(std::string("Error Zubra Setting") + c.message));
  }
}

TEST_F(AdsInfoSettingTest, TheAssetIsLoadedOncePerEngineAndCanBeReplaced) {
  WriteSetting(R"({"type": "AdsInfoSetting", "appOpenAdsProtectionCd": 2})");
  StartEngine();
  EXPECT_EQ(ZubraAdsBase::Setting().appOpenAdsProtectionCd, 2.0f);
  WriteSetting(R"({"type": "AdsInfoSetting", "appOpenAdsProtectionCd": 8})");
  // The file now says 8, but this engine still answers with the 2 it loaded before the rewrite.
  EXPECT_EQ(ZubraAdsBase::Setting().appOpenAdsProtectionCd, 2.0f);

  Zubra::AdsInfoSetting replaced;
  replaced.topBanner = true;
  // Replaces the setting for the running engine only; the file keeps its 8 and has no topBanner,
  // which the checks after the restart rely on.
  ZubraAdsBase::SetSetting(replaced);
  EXPECT_TRUE(ZubraAdsBase::Setting().topBanner);

  StartEngine();  // a new engine reads the file again
  EXPECT_EQ(ZubraAdsBase::Setting().appOpenAdsProtectionCd, 8.0f);
  EXPECT_FALSE(ZubraAdsBase::Setting().topBanner);
}

}  // namespace
