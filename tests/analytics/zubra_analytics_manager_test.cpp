// The analytics lifecycle: a session from creation, the start reports, and
// "Playtime" with the session's end on every pause and at quit.
#include "analytics/zubra_analytics_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/time.h"
#include "test_support/engine_lab.h"
#include "test_support/scripted_analytics.h"

void RegisterAnalyticsComponents(fw::ComponentRegistry& r);

namespace fw::testing {
namespace {

using Call = ScriptedAnalytics::Call;

class ZubraAnalyticsManagerTest : public EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    RegisterAnalyticsComponents(ComponentRegistry::Global());
    WriteScene("Boot",
               R"({"name": "Analytics", "components": [{"type": "ZubraAnalyticsManager"}]})");
    WriteScene("Menu", R"({"name": "Title"})");
  }
  void Launch() {
    NewEngine();
    sdk_ = std::make_shared<ScriptedAnalytics>();
    AnalyticsSdk::Install(sdk_);
    engine_->LoadSceneNow("Boot");
  }
  // Runs frames until game time reaches `seconds`.
  void RunUntil(double seconds) {
    while (engine_->time() < seconds - 1e-9) RunFrames(1);
  }
  std::vector<double> Playtimes() const {
    std::vector<double> out;
    for (const Call& c : sdk_->CallsNamed("Design"))
      if (c.eventId == "Playtime") out.push_back(*c.value);
    return out;
  }

  std::shared_ptr<ScriptedAnalytics> sdk_;
};

TEST_F(ZubraAnalyticsManagerTest, SessionsFollowTheAppFromCreationToQuit) {
  Launch();
  // Created: initialise, a session, and a second start from the resumed notice after Awake.
  EXPECT_EQ(sdk_->calls, (std::vector<Call>{{"Initialize"}, {"StartSession"}, {"StartSession"}}));
  RunFrames(1);
  ASSERT_EQ(sdk_->calls.size(), 5u);
  EXPECT_EQ(sdk_->calls[3], (Call{"Design", "Wi-Fi"}));
  EXPECT_EQ(sdk_->calls[4].eventId, "TimeStamp");
  // A scene change keeps it: nothing more until the app leaves the foreground.
  engine_->LoadScene("Menu");
  RunUntil(95.6);
  EXPECT_EQ(sdk_->calls.size(), 5u);
  ASSERT_NE(engine_->Find("Analytics"), nullptr);
  sdk_->calls.clear();
  engine_->Pause();
  engine_->Resume();
  engine_->Quit();
  EXPECT_EQ(sdk_->calls, (std::vector<Call>{{"Design", "Playtime", 95},
                                            {"EndSession"},
                                            {"StartSession"},
                                            {"Design", "Playtime", 95},
                                            {"EndSession"}}));
}

TEST_F(ZubraAnalyticsManagerTest, PlaytimeIsTheWholeGameSecondsSinceLaunch) {
  // Cumulative over pauses, and standing still at time scale 0.
  Launch();
  RunUntil(60.2);
  engine_->Pause();
  engine_->Resume();
  RunUntil(130.9);
  engine_->Pause();
  EXPECT_EQ(Playtimes(), (std::vector<double>{60, 130}));

  Launch();
  Time::SetTimeScale(0);
  RunFrames(600);
  engine_->Quit();
  EXPECT_EQ(Playtimes(), std::vector<double>{0});
  EXPECT_EQ(engine_->time(), 0);
}

}  // namespace
}  // namespace fw::testing
