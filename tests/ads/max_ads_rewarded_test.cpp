// Rewarded requests: the forced countdown's restart, the two log lines, the
// freeze, and the payout on a later frame through the main-thread queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ads/ads_lab.h"

namespace fw::testing {
namespace {

using ::testing::ElementsAre;
using RewardType = BaseAdsManager::RewardType;

// Drives rewarded requests against scripted ads. A test sets whether unit R is ready, calls
// ShowRewardAds with a counting callback, then fires the displayed, reward and hidden notices by
// hand and runs frames to see when the callback comes. The last test lets a forced countdown run
// first and measures how a request moves its due time.
class AdsRewardedTest : public AdsLab {
 protected:
  AdInfo Info() { return ScriptedAds::Info(AdUnitType::Rewarded, "R"); }
};

TEST_F(AdsRewardedTest, NoAdReadyLeavesTheRequestPendingAndSaysSo) {
  MAXAdsManager& m = StartInitialised();
  int paid = 0;
  // Drops the start-up lines, so that the next NewLogs() holds just what the request wrote.
  NewLogs();
  m.ShowRewardAds(RewardType::Test, [&paid] { ++paid; });
  EXPECT_THAT(NewLogs(),
              ElementsAre("Reward PlacementId:R", "Reward PlacementId:R",
                          "Reward is Loaded? :False Test", "Show reward ads success!Test"));
  EXPECT_EQ(Count("rewarded.show R"), 0);
  EXPECT_EQ(BaseAdsManager::rewardType.get(), RewardType::Test);
  EXPECT_FALSE(m.crunning);  // no countdown was ever started: it stays off
}

TEST_F(AdsRewardedTest, AWatchedAdPaysOnALaterFrameOnceAndCountsAsAnInterstitial) {
  MAXAdsManager& m = StartInitialised();
  ads_->ready[{AdUnitType::Rewarded, "R"}] = true;
  int paid = 0;
  // One second of play moves the interval timer off 0; without it the later check for 0 would not
  // prove a reset.
  RunFrames(60);
  m.ShowRewardAds(RewardType::Test, [&paid] { ++paid; });
  EXPECT_EQ(Count("rewarded.show R"), 1);
  EXPECT_THAT(NewLogs(), ::testing::Contains("Reward is Loaded? :True Test"));
  ads_->rewarded.displayed.Invoke("R", Info());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  ads_->rewarded.rewardReceived.Invoke("R", AdReward{"coins", 1}, Info());
  ads_->rewarded.rewardReceived.Invoke("R", AdReward{"coins", 1}, Info());  // pays nothing
  ads_->rewarded.hidden.Invoke("R", Info());
  EXPECT_EQ(paid, 0);  // never inside the notice
  EXPECT_EQ(BaseAdsManager::rewardType.get(), RewardType::Null);
  EXPECT_EQ(m._loopInterstitialTimer, 0);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  RunFrames(1);
  EXPECT_EQ(paid, 1);
  // A second payment queued by the repeated notice would show up in these frames.
  RunFrames(5);
  EXPECT_EQ(paid, 1);
}

TEST_F(AdsRewardedTest, ANullRequestShowsTheAdButNeverPays) {
  MAXAdsManager& m = StartInitialised();
  ads_->ready[{AdUnitType::Rewarded, "R"}] = true;
  int paid = 0;
  m.ShowRewardAds(RewardType::Null, [&paid] { ++paid; });
  EXPECT_EQ(Count("rewarded.show R"), 1);
  ads_->rewarded.rewardReceived.Invoke("R", AdReward{"coins", 1}, Info());
  RunFrames(3);
  EXPECT_EQ(paid, 0);
}

TEST_F(AdsRewardedTest, ARequestInTheCountdownsLastSecondsRestartsItFromZero) {
  MAXAdsManager& m = StartInitialised();
  m.ShowForceInterstitial();
  // 57 s lies between the panel's appearance at 55 s and the forced request at 59.9 s.
  RunFrames(57 * 60);
  GameObject& panel = *m.countDown;
  ASSERT_TRUE(panel.activeSelf());
  RoutineId before = m.forceInter;
  m.ShowRewardAds(RewardType::Test, [] {});
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_TRUE(m.crunning);
  EXPECT_TRUE(m.resetforce);
  EXPECT_NE(m.forceInter, before);
  // A full period from the request, not from the first start.
  ads_->calls.clear();
  // The old countdown would have asked about 3 s into this stretch. The new one is due 59.9 s
  // after the request, so nothing comes in 50 s and the show falls within the next 11.
  RunFrames(50 * 60);
  EXPECT_EQ(Count("interstitial.show I"), 0);
  EXPECT_GT(RunUntilCall("interstitial.show I", 11 * 60), 0);
}

}  // namespace
}  // namespace fw::testing
