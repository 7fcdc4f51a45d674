// Device facts and the virtual wall clock of headless runs.
#include "platform/app_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <stdexcept>

#include "platform/engine.h"

namespace {

using fw::AppInfo;
using fw::NetworkReachability;

// Runs a test in a given time zone and puts the previous one back.
class WallClockTest : public ::testing::Test {
 protected:
  // Changing TZ alone is not enough: tzset makes the C library take up the new zone.
  void UseZone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // A variable that was not set is removed again rather than set to empty, since an empty TZ means
  // UTC and not the system's zone.
  void TearDown() override {
    if (previous_)
      ::setenv("TZ", previous_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Copied when the fixture is built, before a test changes TZ; the pointer from getenv may not
  // survive a setenv.
  std::optional<std::string> previous_ =
      getenv("TZ") ? std::optional<std::string>(getenv("TZ")) : std::nullopt;
};

TEST_F(WallClockTest, ClockStartIsALocalDateTimeThatExists) {
  UseZone("Europe/Berlin");
  struct Case {
    const char* text;
    std::optional<std::time_t> expected;
  };
  // Berlin is one hour ahead of UTC in winter and two in summer. The 1970 case gives 0, a valid
  // time, so failure needs an empty optional and not a special number. On 29 March 2026 clocks
  // jump from 02:00 to 03:00, so 02:30 never happens; mktime would quietly shift such a time.
  for (Case c : {
           Case{"2026-01-01T12:00:00", 1767265200},  // 11:00 UTC in winter
           Case{"2026-07-01T12:00:00", 1782900000},  // 10:00 UTC in summer
           Case{"1970-01-01T01:00:00", 0},
           Case{"2026-02-29T12:00:00", std::nullopt},  // not a leap year
           Case{"2026-03-29T02:30:00", std::nullopt},  // skipped by the clock change
           Case{"2026-13-01T12:00:00", std::nullopt},
           Case{"2026-01-01 12:00:00", std::nullopt},
           Case{"2026-01-01T12:00", std::nullopt},
           Case{"2026-01-01T12:00:00Z", std::nullopt},
           Case{"+026-01-01T12:00:00", std::nullopt},
       }) {
    EXPECT_EQ(AppInfo::ParseLocalDateTime(c.text), c.expected) << c.text;
  }
}

TEST_F(WallClockTest, HeadlessClockAdvancesWithRealTime) {
  UseZone("UTC");
  fw::EngineConfig config;
  config.clockStart = "2026-01-01T12:00:00";
  AppInfo app(config);
  using namespace std::chrono;
  EXPECT_EQ(system_clock::to_time_t(app.Now(0)), 1767268800);
  // The argument is in seconds and its fraction counts: 90.5 s is 90500 ms.
  EXPECT_EQ(duration_cast<milliseconds>(app.Now(90.5) - app.Now(0)).count(), 90500);
}

TEST(AppInfoTest, HeadlessFactsComeFromTheConfiguration) {
  fw::EngineConfig config;
  config.developmentBuild = false;
  config.reachability = "cellular";
  AppInfo desktop(config);
  EXPECT_FALSE(desktop.developmentBuild());
  EXPECT_EQ(desktop.identifier(), "com.sorbetix.fennwickflip");
  // No device model is configured yet, which makes it a desktop; the iPad model below makes it a
  // handheld.
  EXPECT_EQ(desktop.deviceType(), fw::DeviceType::Desktop);
  EXPECT_EQ(desktop.internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);

  config.deviceModel = "iPad13,1";
  config.reachability = "none";
  AppInfo tablet(config);
  EXPECT_EQ(tablet.deviceType(), fw::DeviceType::Handheld);
  EXPECT_EQ(tablet.deviceModel(), "iPad13,1");
  EXPECT_EQ(tablet.internetReachability(), NetworkReachability::NotReachable);

  // A backend's device stands in for the configured facts.
  config.device = std::make_shared<fw::FixedDevice>(
      "Pixel 7", NetworkReachability::ReachableViaLocalAreaNetwork, fw::WallTime{});
  // The configuration still says iPad and "none", so the answers below can only come from the
  // device.
  AppInfo phone(config);
  EXPECT_EQ(phone.deviceType(), fw::DeviceType::Handheld);
  EXPECT_EQ(phone.deviceModel(), "Pixel 7");
  EXPECT_EQ(phone.internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  // The device's clock was given the epoch as its start, so 1.5 s later is 1500 ms.
  EXPECT_EQ(phone.Now(1.5), fw::WallTime(std::chrono::milliseconds(1500)));

  // The spelling is case-sensitive, and a bad value is refused even though the device answers for
  // the reachability.
  config.reachability = "WiFi";
  EXPECT_THROW(AppInfo{config}, std::invalid_argument);
  // Valid again, so the next exception can only be due to the clock start.
  config.reachability = "wifi";
  config.clockStart = "tomorrow";
  EXPECT_THROW(AppInfo{config}, std::invalid_argument);
}

}  // namespace
