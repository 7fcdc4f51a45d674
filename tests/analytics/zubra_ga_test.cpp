// The analytics facade: what each operation sends to the SDK and logs, the
// enumerations' names, the score of a completed or failed level, and the two
// start-up reports from the device's clock and reachability.
#include "analytics/zubra_ga.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "test_support/engine_lab.h"
#include "test_support/scoped_time_zone.h"
#include "test_support/scripted_analytics.h"

namespace fw::testing {
namespace {

using Zubra::Currency;
using Zubra::GameItem;
using Zubra::Reason;
using Zubra::ZubraGA;
using Call = ScriptedAnalytics::Call;

// Gives a test a running engine and a scripted SDK that records the calls it receives. A test that
// needs another configuration or an empty recorder calls Start again.
class ZubraGATest : public EngineLab {
 protected:
  // Calling it again swaps in a new recorder along with the new engine, so calls made before the
  // restart are not in `sdk_->calls` and a loop over cases can compare the whole list.
  void Start(EngineConfig config) {
    NewEngine(std::move(config));
    sdk_ = std::make_shared<ScriptedAnalytics>();
    AnalyticsSdk::Install(sdk_);
  }
  void SetUp() override {
    EngineLab::SetUp();
    Start(Config());
  }
  // The game's log lines so far.
  std::vector<std::string> Logs() {
    std::vector<std::string> out;
    // The lines are read back from the trace, in the order they were written. The list grows over
    // a test, so a check of one step has to look at its tail.
    for (const auto& j : Trace({"log"})) out.push_back(j["message"]);
    return out;
  }

  // The same object that is installed as the SDK, so what the facade sends can be read here
  // afterwards.
  std::shared_ptr<ScriptedAnalytics> sdk_;
};

TEST_F(ZubraGATest, EachOperationSendsItsEventAndLogsItsLine) {
  struct Case {
    const char* what;
    std::function<void()> call;
    Call sent;
    const char* log;  // nullptr: none
  };
  // The parts of an event are joined with colons, and an empty part keeps its colon, as in "a::c"
  // and "Source:Item001:Unlock:". The log puts the operation's sign before the amount, so a gain
  // of -5 hearts reads "Heart+-5". 1.5 and 0.25 are exact in binary, so the float arguments equal
  // the expected literals.
  const Case cases[] = {
      {"start",
       [] { ZubraGA::ProgressStart(12); },
       {"Progression", "Start:Level12"},
       "Level12 Start"},
      {"negative level",
       [] { ZubraGA::ProgressStart(-1); },
       {"Progression", "Start:Level-1"},
       "Level-1 Start"},
      {"coins gained",
       [] { ZubraGA::CurrencyIncrease(Currency::Coin, 50, "win", "Level3"); },
       {"Resource", "Source:Coin:win:Level3", 50},
       "Coin+50"},
      {"gain with a reason",
       [] { ZubraGA::CurrencyIncrease(Currency::Diamond, 5, Reason::VideoReward, "x"); },
       {"Resource", "Source:Diamond:VideoReward:x", 5},
       "Diamond+5"},
      {"coins spent",
       [] { ZubraGA::CurrencyDecrease(Currency::Coin, 50, Reason::StorePurchase, "Ninja"); },
       {"Resource", "Sink:Coin:StorePurchase:Ninja", 50},
       "Coin-50"},
      {"spent with a text",
       [] { ZubraGA::CurrencyDecrease(Currency::Flower, 3, "r", "d"); },
       {"Resource", "Sink:Flower:r:d", 3},
       "Flower-3"},
      {"no member",
       [] { ZubraGA::CurrencyIncrease(static_cast<Currency>(42), 1, "r", "d"); },
       {"Resource", "Source:42:r:d", 1},
       "42+1"},
      {"negative amount",
       [] { ZubraGA::CurrencyIncrease(Currency::Heart, -5, "r", "d"); },
       {"Resource", "Source:Heart:r:d", -5},
       "Heart+-5"},
      {"item gained",
       [] { ZubraGA::ItemIncrease(GameItem::Item011, 2, "r", "d"); },
       {"Resource", "Source:Item011:r:d", 2},
       "Item011+2"},
      {"item with a reason",
       [] { ZubraGA::ItemIncrease(GameItem::Item001, 1, Reason::Unlock, ""); },
       {"Resource", "Source:Item001:Unlock:", 1},
       "Item001+1"},
      {"item spent",
       [] { ZubraGA::ItemDecrease(GameItem::Item003, 1, "use", "d"); },
       {"Resource", "Sink:Item003:use:d", 1},
       "Item003-1"},
      {"item spent, reason",
       [] { ZubraGA::ItemDecrease(GameItem::Item010, 4, Reason::Use, "d"); },
       {"Resource", "Sink:Item010:Use:d", 4},
       "Item010-4"},
      {"one detail", [] { ZubraGA::IndependentEventRecord("a"); }, {"Design", "a"}, nullptr},
      {"one and a value",
       [] { ZubraGA::IndependentEventRecord("a", 1.5f); },
       {"Design", "a", 1.5},
       nullptr},
      {"two and a value",
       [] { ZubraGA::IndependentEventRecord("Level8", "Number", 3); },
       {"Design", "Level8:Number", 3},
       nullptr},
      {"two", [] { ZubraGA::IndependentEventRecord("a", "b"); }, {"Design", "a:b"}, nullptr},
      {"empty middle",
       [] { ZubraGA::IndependentEventRecord("a", "", "c"); },
       {"Design", "a::c"},
       nullptr},
      {"three and a value",
       [] { ZubraGA::IndependentEventRecord("a", "b", "c", 2); },
       {"Design", "a:b:c", 2},
       nullptr},
      {"four",
       [] { ZubraGA::IndependentEventRecord("a", "b", "c", "d"); },
       {"Design", "a:b:c:d"},
       nullptr},
      {"four and a value",
       [] { ZubraGA::IndependentEventRecord("a", "b", "c", "d", -1); },
       {"Design", "a:b:c:d", -1},
       nullptr},
      {"five",
       [] { ZubraGA::IndependentEventRecord("a", "b", "c", "d", "e"); },
       {"Design", "a:b:c:d:e"},
       nullptr},
      {"five and a value",
       [] { ZubraGA::IndependentEventRecord("a", "b", "c", "d", "e", 0.25f); },
       {"Design", "a:b:c:d:e", 0.25},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sdk_->calls.clear();
    // The log is not cleared between cases as the calls are, so the count before the call marks
    // where this case's lines begin.
    size_t logsBefore = Logs().size();
    c.call();
    // Comparing the whole list also catches a second event sent by the same operation.
    EXPECT_EQ(sdk_->calls, std::vector<Call>{c.sent});
    std::vector<std::string> logs = Logs();
    std::vector<std::string> added(logs.begin() + static_cast<long>(logsBefore), logs.end());
    // A null `log` expects an empty list: the design events are checked to log nothing, not left
    // unchecked.
    EXPECT_EQ(added, c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{});
  }
}

TEST_F(ZubraGATest, EnumerationsGiveTheirNamesAndOtherValuesTheirNumber) {
  // The named reasons lie in two runs with a gap between them, and the table tests the edges: 9
  // has a name and 10 does not, 99 has none and 100 has one, 105 is named and 106 is not. A value
  // without a name gives its decimal digits, with the sign.
  const std::pair<int, const char*> reasons[] = {{0, "DailyReward"},
                                                 {2, "LevelPassRewardDouble"},
                                                 {9, "TreasureReward"},
                                                 {10, "10"},
                                                 {42, "42"},
                                                 {99, "99"},
                                                 {100, "Upgrade"},
                                                 {101, "StorePurchase"},
                                                 {105, "Use"},
                                                 {106, "106"},
                                                 {-1, "-1"}};
  for (auto [value, name] : reasons)
    EXPECT_EQ(ZubraGA::ReasonEnumToString(static_cast<Reason>(value)), name) << value;
  const std::pair<int, const char*> currencies[] = {{0, "Coin"},  {1, "Money"}, {2, "Diamond"},
                                                    {3, "Heart"}, {4, "Star"},  {5, "Flower"},
                                                    {6, "6"}};
  for (auto [value, name] : currencies)
    EXPECT_EQ(ZubraGA::CurrencyEnumToString(static_cast<Currency>(value)), name) << value;
  // Names count from 1 while values count from 0: value 0 is Item001 and value 10 is Item011,
  // which makes 11 the first value past the end.
  const std::pair<int, const char*> items[] = {{0, "Item001"},  {6, "Item007"}, {9, "Item010"},
                                               {10, "Item011"}, {11, "11"},     {-3, "-3"}};
  for (auto [value, name] : items)
    EXPECT_EQ(ZubraGA::ItemEnumToString(static_cast<GameItem>(value)), name) << value;
}

// A progression event stores its own time, and a complete or a fail first scores against the time
// stored before. The start stores 1, the complete at 43.7 s scores 42 and stores 43.7, and the
// fail at 44.2 s scores 0.
TEST_F(ZubraGATest, ScoreIsTheWholeSecondsSinceTheLastProgressionEvent) {
  RunFrames(60);  // 1 s
  ZubraGA::ProgressStart(3);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("PlaytimeGA"), 1);
  // 2562 frames at 60 a second; the fraction is above a half, so rounding to the nearest second
  // would give 43 and fail the test.
  RunFrames(42 * 60 + 42);  // 42.7 s later
  ZubraGA::ProgressComplete(3);
  RunFrames(30);  // a fail half a second after the complete measures from it
  ZubraGA::ProgressFail(3);
  EXPECT_EQ(sdk_->calls, (std::vector<Call>{{"Progression", "Start:Level3"},
                                            {"Progression", "Complete:Level3:Time", 42},
                                            {"Progression", "Fail:Level3:Time", 0}}));
  // The fail stored its time too: 60 + 2562 + 30 = 2652 frames, and 2652 / 60 = 44.2. A float
  // cannot hold 44.2 exactly, hence the tolerance.
  EXPECT_NEAR(Prefs::GetFloat("PlaytimeGA"), 44.2, 1e-4);
  std::vector<std::string> logs = Logs();
  EXPECT_EQ(logs, (std::vector<std::string>{"Level3 Start", "Level3 Complete", "Level3 Fail"}));
}

// The difference is rounded down, not towards zero: 2.5 - 1000 = -997.5 gives -998. Differences of
// about 1e10 either way do not fit an int and stop at its limits.
TEST_F(ZubraGATest, ScoreFromTheStoredTimeOfAnEarlierLaunch) {
  // Game time 2.5 s in every case; the stored value decides.
  const std::pair<std::optional<float>, double> cases[] = {
      {std::nullopt, 2},                          // nothing stored: seconds since launch
      {1000.0f, -998},                            // larger than now: negative, sent as it is
      {-1e10f, std::numeric_limits<int>::max()},  // saturates
      {1e10f, std::numeric_limits<int>::min()},
  };
  for (auto [stored, score] : cases) {
    SCOPED_TRACE(score);
    Start(Config());
    Prefs::DeleteAll();  // the data folder is shared by the cases
    // Written after the wipe and before the event, which replaces the stored value with its own
    // time.
    if (stored) Prefs::SetFloat("PlaytimeGA", *stored);
    RunFrames(150);
    ZubraGA::ProgressFail(7);
    EXPECT_EQ(sdk_->calls, (std::vector<Call>{{"Progression", "Fail:Level7:Time", score}}));
  }
}

TEST_F(ZubraGATest, WebConditionNamesTheDevicesReachability) {
  const std::pair<const char*, const char*> cases[] = {
      {"none", "NoInternet"}, {"cellular", "CellularData"}, {"wifi", "Wi-Fi"}};
  for (auto [reachability, text] : cases) {
    SCOPED_TRACE(reachability);
    EngineConfig config = Config();
    config.reachability = reachability;
    // Reachability belongs to the engine's configuration, so each case starts another engine with
    // its own value.
    Start(config);
    ZubraGA::WebCondition();
    EXPECT_EQ(sdk_->calls, (std::vector<Call>{{"Design", text}}));
    EXPECT_EQ(Logs().back(), text);
  }
}

// The local calendar value of the clock in every zone: the clock is a local date-time.
TEST_F(ZubraGATest, TimeStampCountsTheLocalCalendarDateTimeInEveryZone) {
  // On this date Tokyo is 9 hours ahead of UTC and Los Angeles 8 behind. A count of true UTC
  // seconds would differ by those hours, so one expected number for the three zones proves that
  // the local reading is what counts.
  for (const char* zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles"}) {
    SCOPED_TRACE(zone);
    // Set before the engine starts, so that the clock is both made and read in this zone.
    ScopedTimeZone tz(zone);
    EngineConfig config = Config();
    config.clockStart = "2026-03-01T08:30:00";
    Start(config);
    RunFrames(95);  // 1.58 s: the count is truncated to whole seconds
    ZubraGA::TimeStamp();
    constexpr long long kCount = 1772353800 + 1;  // 2026-03-01 08:30:01 counted as UTC
    EXPECT_EQ(sdk_->calls,
              (std::vector<Call>{{"Design", "TimeStamp", static_cast<float>(kCount)}}));
    // Between 2^30 and 2^31 a float's 24 significant bits leave steps of 2^7. 1772353801 is 9
    // above one step and 119 below the next, so it rounds down.
    EXPECT_EQ(static_cast<float>(kCount), 1772353792.0f);  // the float is a multiple of 128
    // The log has the count as a whole number, so it still shows the last second that the event's
    // float loses.
    EXPECT_EQ(Logs().back(), "当前时间戳: " + std::to_string(kCount));
  }
}

}  // namespace
}  // namespace fw::testing
