// The target zone: samples of the legs more than 2 s apart, and the win on the second.
#include "player/foot_checker.h"

#include <gtest/gtest.h>

#include "level/game_manager.h"
#include "platform/physics/collider.h"
#include "player/figure_lab.h"

namespace fw::testing {
namespace {

class TargetZoneTest : public FigureLab {
 protected:
  void SetUp() override {
    FigureLab::SetUp();
    Open("Zone");
    zone_ = Object("Zone").GetComponent<FootChecker>();
  }
  std::vector<double> SampleTimes() {
    std::vector<double> t;
    for (const nlohmann::json& j : Trace("log", "message", "Land In read Zone"))
      t.push_back(j["time"]);
    return t;
  }
  GameManager& Controller() { return **GameManager::instance; }
  FootChecker* zone_ = nullptr;
};

TEST_F(TargetZoneTest, SecondSampleMoreThanTwoSecondsLaterWinsOnce) {
  RunUntil(4.5);  // before the win sequence leaves the scene
  std::vector<double> t = SampleTimes();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_GT(t[0], 2);  // the first sample waits until game time passes 2 s
  EXPECT_GT(t[1] - t[0], 2);
  EXPECT_LT(t[1] - t[0], 2 + 1 / 60.0 + 1e-6);
  EXPECT_TRUE(Controller().GameEndWin);
  EXPECT_TRUE(zone_->completed);
  EXPECT_EQ(zone_->counter, 0);
  EXPECT_EQ(Trace("pref", "key", "SelectedLevel").size(), 1u);  // the win sequence started

  // A later sample counts again and wins nothing.
  zone_->SavedTime -= 3;
  zone_->OnTriggerStay(*Object("Shin").GetComponent<Collider>());
  EXPECT_EQ(zone_->counter, 1);
  EXPECT_EQ(Trace("pref", "key", "SelectedLevel").size(), 1u);
}

TEST_F(TargetZoneTest, LostLevelNeverWins) {
  RunFrame();  // the level's start clears GameEnd
  Controller().GameEnd = true;
  RunUntil(9);
  EXPECT_EQ(zone_->counter, 4);
  EXPECT_FALSE(zone_->completed);
  EXPECT_FALSE(Controller().GameEndWin);
}

TEST_F(TargetZoneTest, OnlyLegsAreSampled) {
  Object("Shin").SetTag("legs");
  RunUntil(5);
  EXPECT_EQ(zone_->counter, 0);
  EXPECT_TRUE(SampleTimes().empty());
}

}  // namespace
}  // namespace fw::testing
