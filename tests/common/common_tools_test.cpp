// The common helpers: clamping and remapping tables, local-epoch time stamps in
// several time zones, scene-root lookup and the clearing helpers on a headless engine.
#include "common/common_tools.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/physics/collider.h"
#include "test_support/engine_lab.h"
#include "test_support/scoped_time_zone.h"

namespace Assets::Scripts::Common {
// GoogleTest finds this printer by argument-dependent lookup, so it has to live in DateTime's own
// namespace. The calendar part leaves out the time of day, so the seconds are what tell two values
// of the same day apart in a failure message.
void PrintTo(const DateTime& t, std::ostream* os) {
  *os << t.year() << "-" << t.month() << "-" << t.day() << " (" << t.SecondsSince(DateTime())
      << " s from 1970-01-01T00:00)";
}
}  // namespace Assets::Scripts::Common

namespace {

using Assets::Scripts::Common::CommonTools;
using Assets::Scripts::Common::DateTime;
namespace chr = std::chrono;

// With the bounds reversed to 10 and 3, the value 5 is above max and returns 3 before min is
// looked at; testing min first would return 10. The value 1 is not above 3, so it falls through to
// the lower test and returns 10. std::clamp can't stand in here, because it is undefined for
// reversed bounds.
TEST(CommonToolsClamp, TestsTheUpperBoundFirst) {
  struct Case {
    int val, min, max, want;
  } cases[] = {
      {5, 0, 3, 3},    // above
      {-1, 0, 3, 0},   // below
      {2, 0, 3, 2},    // inside
      {3, 0, 3, 3},    // on the bound
      {5, 10, 3, 3},   // reversed bounds: above max wins
      {1, 10, 3, 10},  // reversed bounds: below min
  };
  for (const Case& c : cases)
    EXPECT_EQ(CommonTools::Clamp(c.val, c.min, c.max), c.want)
        << c.val << " in [" << c.min << ", " << c.max << "]";
}

TEST(CommonToolsRemap, HoldsTheEndsAndNeverDividesByZero) {
  struct Case {
    float in, inMin, inMax, outMin, outMax, want;
  } cases[] = {
      {0.5f, 0, 1, 10, 20, 15},  // inside
      {-1, 0, 1, 10, 20, 10},    // below: outMin
      {0, 0, 1, 10, 20, 10},     // at inMin
      {1, 0, 1, 10, 20, 20},     // at inMax
      {7, 0, 1, 10, 20, 20},     // above: outMax
      {2, 2, 2, 10, 20, 10},     // empty range: at the point is outMin
      {1, 2, 2, 10, 20, 10},     // empty range: below is outMin
      {2.5f, 2, 2, 10, 20, 20},  // empty range: above is outMax
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CommonTools::Remap(c.in, c.inMin, c.inMax, c.outMin, c.outMax), c.want)
        << c.in << " from [" << c.inMin << ", " << c.inMax << "]";
}

// The position is measured from inLeft towards inRight, whichever is larger. For 0.25 from 1 down
// to 0 that is (0.25 - 1) / (0 - 1) = 0.75 of the way, so outputs 0 to 100 give 75. Holding at the
// ends follows the pairs too: with input running from 1 to 0, the value 5 lies before inLeft and
// gives outLeft.
TEST(CommonToolsLinearRemap, FollowsTheLineForEveryOrderOfThePairs) {
  struct Case {
    float in, inL, inR, outL, outR, want;
  } cases[] = {
      {0.25f, 0, 1, 0, 100, 25},  // both ascending
      {0.25f, 0, 1, 100, 0, 75},  // output descending
      {0.25f, 1, 0, 0, 100, 75},  // input descending
      {0.25f, 1, 0, 100, 0, 25},  // both descending
      {0, 0, 1, 100, 0, 100},     // at inLeft: outLeft
      {1, 1, 0, 0, 100, 0},       // at inLeft, input descending
      {0, 1, 0, 0, 100, 100},     // at inRight: outRight
      {-5, 0, 1, 100, 0, 100},    // before inLeft: outLeft
      {5, 0, 1, 100, 0, 0},       // past inRight: outRight
      {5, 1, 0, 0, 100, 0},       // past inLeft, input descending: outLeft
      {-5, 1, 0, 0, 100, 100},    // past inRight, input descending: outRight
      {5, 1, 0, 100, 0, 100},     // both descending, past inLeft: outLeft
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CommonTools::LinearRemap(c.in, c.inL, c.inR, c.outL, c.outR), c.want)
        << c.in << " from (" << c.inL << ", " << c.outL << ") to (" << c.inR << ", " << c.outR
        << ")";
}

using fw::testing::ScopedTimeZone;

// A POSIX zone rule counts hours west of Greenwich as positive, so EST5 is UTC-5 and JST-9 below
// is UTC+9. Daylight time runs from the second Sunday in March to the first Sunday in November.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

// Builds the instant by pure calendar arithmetic that ignores the process time zone, so expected
// values don't pass through the local conversion under test.
fw::WallTime Utc(int y, unsigned m, unsigned d, int hour) {
  return chr::sys_days{chr::year{y} / m / d} + chr::hours{hour};
}

int64_t UnixSeconds(fw::WallTime t) {
  return chr::duration_cast<chr::seconds>(t.time_since_epoch()).count();
}

// The stamp counts from what a local clock showed at the Unix epoch, so it is 0 in every zone
// listed here while the epoch's date differs. Five hours behind UTC, midnight on 1 January 1970
// reads 19:00 on 31 December 1969.
TEST(CommonToolsTimeStamp, LocalEpochFollowsTheZoneRulesOfThatDate) {
  struct Case {
    const char* zone;
    DateTime epoch;
  } cases[] = {
      {"UTC0", DateTime::FromCalendar(1970, 1, 1)},
      {"JST-9", DateTime::FromCalendar(1970, 1, 1, 9)},
      {kNewYork, DateTime::FromCalendar(1969, 12, 31, 19)},
      // Britain kept summer time all year in 1970, unlike today's winter.
      {"Europe/London", DateTime::FromCalendar(1970, 1, 1, 1)},
  };
  for (const Case& c : cases) {
    // The zone changes within one process, so an epoch computed once and kept from the UTC0 row
    // would fail the rows after it.
    ScopedTimeZone tz(c.zone);
    EXPECT_EQ(CommonTools::DefaultDateTime(), c.epoch) << c.zone;
    EXPECT_EQ(CommonTools::DefaultTimeStamp(), 0) << c.zone;
  }
}

// The stamp is the local clock reading minus the local epoch, not Unix time. In winter both use
// UTC-5 and the offsets cancel. In July, 16:00 UTC reads 12:00 at UTC-4 while the epoch still
// reads at UTC-5, which leaves one hour, or 3600 seconds, too many.
TEST(CommonToolsTimeStamp, SummerTimeAddsTheOffsetChangeSinceTheEpoch) {
  ScopedTimeZone tz(kNewYork);
  auto winter = Utc(2026, 1, 15, 17);
  auto summer = Utc(2026, 7, 1, 16);
  EXPECT_EQ(CommonTools::ConvertTimeStamp(DateTime::Local(winter)), UnixSeconds(winter));
  EXPECT_EQ(CommonTools::ConvertTimeStamp(DateTime::Local(summer)), UnixSeconds(summer) + 3600);
  EXPECT_EQ(DateTime::Local(summer), DateTime::FromCalendar(2026, 7, 1, 12));
}

// Unlike CommonToolsSceneTest, this fixture starts no engine of its own, so the test can set the
// clock in the configuration first.
class CommonToolsClockTest : public fw::testing::EngineLab {};

TEST_F(CommonToolsClockTest, NowReadsTheEngineWallClockInLocalTime) {
  ScopedTimeZone tz(kNewYork);
  fw::EngineConfig config = Config();
  // The start time is taken as local time: Now has to show 12:00, where a reading as UTC would
  // show 08:00 in New York in July.
  config.clockStart = "2026-07-01T12:00:00";
  NewEngine(config);
  EXPECT_EQ(DateTime::Now(), DateTime::FromCalendar(2026, 7, 1, 12));
  EXPECT_EQ(CommonTools::ConvertTimeStamp(DateTime::Now()),
            UnixSeconds(Utc(2026, 7, 1, 16)) + 3600);
}

TEST(CommonToolsTimeStamp, TruncatesTowardZeroAndRoundTripsWholeSeconds) {
  ScopedTimeZone tz("JST-9");
  fw::WallTime epoch{};
  // 1.9 seconds before the epoch becomes -1; rounding down would give -2.
  DateTime before = DateTime::Local(epoch - chr::milliseconds(1900));
  EXPECT_EQ(CommonTools::ConvertTimeStamp(before), -1);
  // In this zone the epoch reads 09:00:00, so one second earlier is 08:59:59 on the same day.
  EXPECT_EQ(CommonTools::ConvertDateTime(-1), DateTime::FromCalendar(1970, 1, 1, 8, 59, 59));

  // The 0.75 second is lost in the whole-second stamp, so only the seconds and larger fields come
  // back.
  DateTime t = DateTime::FromCalendar(2026, 3, 29, 1, 30, 12.75);
  EXPECT_EQ(CommonTools::ConvertDateTime(CommonTools::ConvertTimeStamp(t)),
            DateTime::FromCalendar(2026, 3, 29, 1, 30, 12));
}

// Bad calendar fields and unreachable stamps raise different exception types. 2026 is not a leap
// year, hours end at 23 and years start at 1. A stamp of -400,000,000,000 seconds is over 12,000
// years before 1970, and INT64_MAX is far past any date the calendar holds.
TEST(CommonToolsTimeStamp, RejectsDatesOutsideTheCalendar) {
  EXPECT_THROW(DateTime::FromCalendar(2026, 2, 29), std::invalid_argument);
  EXPECT_THROW(DateTime::FromCalendar(2026, 1, 1, 24), std::invalid_argument);
  EXPECT_THROW(DateTime::FromCalendar(0, 1, 1), std::invalid_argument);
  EXPECT_THROW(CommonTools::ConvertDateTime(INT64_MAX), std::out_of_range);
  EXPECT_THROW(CommonTools::ConvertDateTime(-400'000'000'000), std::out_of_range);
}

// The first pair is two minutes apart but crosses midnight, while the second is almost a full day
// apart within one date. The next two share a day number but differ in month or year, so comparing
// the day alone would not do.
TEST(CommonToolsTimeStamp, IsSameDayComparesTheCalendarDate) {
  struct Case {
    DateTime l, r;
    bool want;
  } cases[] = {
      {DateTime::FromCalendar(2026, 5, 4, 23, 59), DateTime::FromCalendar(2026, 5, 5, 0, 1), false},
      {DateTime::FromCalendar(2026, 5, 4), DateTime::FromCalendar(2026, 5, 4, 23, 59), true},
      {DateTime::FromCalendar(2026, 5, 4), DateTime::FromCalendar(2026, 6, 4), false},
      {DateTime::FromCalendar(2025, 5, 4), DateTime::FromCalendar(2026, 5, 4), false},
      {DateTime::FromCalendar(1969, 12, 31, 0, 0, 0.5), DateTime::FromCalendar(1969, 12, 31, 23),
       true},  // before 1970 too
  };
  for (const Case& c : cases)
    EXPECT_EQ(CommonTools::IsSameDay(c.l, c.r), c.want)
        << c.l.year() << "-" << c.l.month() << "-" << c.l.day();
}

class CommonToolsSceneTest : public fw::testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    NewEngine();
  }
};

// Two roots share the name, and the one created first has to win. The lookup is case-sensitive and
// answers a miss with nullptr instead of throwing.
TEST_F(CommonToolsSceneTest, FindSceneRootSearchesRootsOnlyInSceneOrder) {
  auto& first = engine_->CreateObject("Root");
  engine_->CreateObject("Child", &first.transform());
  engine_->CreateObject("Root");
  auto& hidden = engine_->CreateObject("Hidden");
  hidden.SetActive(false);
  EXPECT_EQ(CommonTools::FindSceneRoot("Root"), &first);
  EXPECT_EQ(CommonTools::FindSceneRoot("Hidden"), &hidden);  // inactive roots count
  EXPECT_EQ(CommonTools::FindSceneRoot("Child"), nullptr);
  EXPECT_EQ(CommonTools::FindSceneRoot("root"), nullptr);
}

TEST_F(CommonToolsSceneTest, StableClearEmptiesTheContainerNowAndDestroysAtFrameEnd) {
  auto& container = engine_->CreateObject("Container");
  // Handles turn false once their object is destroyed, so they can be tested after the frame,
  // where raw pointers would dangle.
  std::vector<fw::Handle<fw::GameObject>> children;
  for (const char* name : {"A", "B", "C"})
    children.emplace_back(&engine_->CreateObject(name, &container.transform()));
  // The children follow the container to y = 5. They must still be there after leaving it, so
  // taking them out has to preserve their world position.
  container.transform().SetPosition({0, 5, 0});
  engine_->RunFrame(1 / 60.0);

  CommonTools::StableClearContainerGo(container.transform());
  // The count is already 0 before any frame runs, so a caller can refill the container at once
  // without mixing old and new children.
  EXPECT_EQ(container.transform().childCount(), 0);
  for (auto& child : children) {
    ASSERT_TRUE(child);  // still there until the frame ends, but hidden and kept in place
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(child->transform().position().y, 5);
  }
  // The object still exists at this point, but a search by name no longer returns it.
  EXPECT_EQ(engine_->Find("A"), nullptr);
  engine_->RunFrame(2 / 60.0);
  for (auto& child : children) EXPECT_FALSE(child);
  // No root of this name may outlive the frame; the count below also catches a leftover under any
  // other name.
  EXPECT_EQ(CommonTools::FindSceneRoot("_Destory"), nullptr);
  EXPECT_EQ(engine_->rootObjects().size(), 1u);  // the container alone
}

TEST_F(CommonToolsSceneTest, QuickDestroyByNameTakesOnlyThatChild) {
  auto& pos = engine_->CreateObject("Pos");
  fw::Handle<fw::GameObject> keep(&engine_->CreateObject("Keep", &pos.transform()));
  fw::Handle<fw::GameObject> leaf(&engine_->CreateObject("Leaf", &keep->transform()));
  CommonTools::QuickDestroy(pos.transform(), "Missing");  // nothing happens
  // The name works as a path, so this reaches a grandchild and leaves Keep itself alone.
  CommonTools::QuickDestroy(pos.transform(), "Keep/Leaf");
  // The leaf is inactive and detached at once, but its handle can be followed until the next frame
  // destroys it.
  EXPECT_FALSE(leaf->activeSelf());
  EXPECT_EQ(keep->transform().childCount(), 0);
  engine_->RunFrame(1 / 60.0);
  EXPECT_FALSE(leaf);
  EXPECT_TRUE(keep);
}

// A camera tagged MainCamera at the origin looking along +Z, a screen of 720 x 1280.
class CommonToolsCameraTest : public CommonToolsSceneTest {
 protected:
  void SetUp() override {
    CommonToolsSceneTest::SetUp();
    auto& cam = engine_->CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<fw::Camera>();
    auto& untagged = engine_->CreateObject("Other Camera");  // must not be used
    untagged.AddComponent<fw::Camera>();
    untagged.transform().SetPosition({50, 0, 0});
  }
  fw::GameObject& Box(const char* name, fw::Vec3 position, fw::Transform* parent = nullptr) {
    auto& o = engine_->CreateObject(name, parent);
    o.transform().SetPosition(position);
    o.AddComponent<fw::BoxCollider>();
    return o;
  }
  // The queued event takes effect when a frame runs. RunFrame takes the absolute time, so it is
  // worked out from the frame count and repeated calls keep moving forward.
  void PointAt(fw::Vec2 pixel) {
    fw::InputEvent e;
    e.kind = fw::InputEvent::Kind::PointerMove;
    e.position = pixel;
    engine_->input().Queue(e);
    engine_->RunFrame((engine_->frameCount() + 1) / 60.0);
  }
};

TEST_F(CommonToolsCameraTest, ConvertsThroughTheTaggedCamera) {
  fw::Vec3 screen = CommonTools::GetScreenPosition({0, 0, 10});
  EXPECT_NEAR(screen.x, 360, 1e-3);
  EXPECT_NEAR(screen.y, 640, 1e-3);
  EXPECT_NEAR(screen.z, 10, 1e-4);
  // The depth comes from the second argument: if the 99 in the screen position counted, world.z
  // would be 99 instead of 10.
  fw::Vec3 world = CommonTools::CamWorldPosition({360, 640, 99}, 10);
  EXPECT_NEAR(world.x, 0, 1e-4);
  EXPECT_NEAR(world.z, 10, 1e-4);
  // With the tag gone one camera is still in the scene, but the conversion has to throw instead of
  // falling back to it.
  engine_->FindWithTag("MainCamera")->SetTag("Untagged");
  EXPECT_THROW(CommonTools::ScreenPosition({0, 0, 10}), fw::SceneError);
}

TEST_F(CommonToolsCameraTest, HitTargetCountsAnyHitOnTheObjectItselfOnly) {
  auto& front = Box("Front", {0, 0, 5});
  auto& back = Box("Back", {0, 0, 10});
  auto& parent = engine_->CreateObject("Parent");
  parent.transform().SetPosition({0, 0, 20});
  auto& child = Box("Child", {0, 0, 20}, &parent.transform());
  auto& aside = Box("Aside", {8, 0, 10});
  // This is the middle of the 720 x 1280 screen, so the ray runs straight along +Z and meets the
  // boxes at depths 5, 10 and 20. Aside, at x = 8, is off the ray, which leaves three hits.
  PointAt({360, 640});
  EXPECT_EQ(CommonTools::MainCamRayHit().size(), 3u);
  EXPECT_TRUE(CommonTools::MainCamHitTar(front));
  EXPECT_TRUE(CommonTools::MainCamHitTar(back));  // behind another hit
  EXPECT_TRUE(CommonTools::MainCamHitTar(child));
  EXPECT_FALSE(CommonTools::MainCamHitTar(parent));  // only the child's collider is hit
  EXPECT_FALSE(CommonTools::MainCamHitTar(aside));
}

}  // namespace
