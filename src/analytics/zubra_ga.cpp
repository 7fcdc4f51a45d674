// The analytics facade's naming scheme, log lines and score rule.
#include "analytics/zubra_ga.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/analytics/analytics.h"
#include "platform/app_info.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"

namespace Zubra {
namespace {

// Turns game calls into analytics SDK events with uniform names, and logs the progression and
// resource ones. The public methods are thin: enum values become names first, then the shared
// helpers ProgressEnd, Resource and Design build and send the event. Level timing is the one thing
// carried between calls: each start, complete or fail stores the game time under kPlaytimeKey, and
// complete and fail score the time since the stored value. The start-up reports send their design
// events directly.
fw::AnalyticsSdk& Sdk() { return fw::AnalyticsSdk::Current(); }

std::string LevelName(int32_t level) { return fmt::format("Level{}", level); }

// Complete and fail: score since the stored time, then store the current time.
void ProgressEnd(fw::ProgressionStatus status, int32_t level, std::string_view logSuffix) {
  // Read once, so the score ends at the same instant that is stored as the start of the next
  // interval.
  double now = fw::Time::time();
  // With 12.5 stored and the clock at 75.9, the difference of 63.4 scores 63. With nothing stored
  // the default 0 makes the score the whole game time so far.
  int32_t score = ZubraGA::WholeSeconds(now - fw::Prefs::GetFloat(ZubraGA::kPlaytimeKey, 0));
  std::string name = LevelName(level);
  Sdk().AddProgressionEvent(status, name, "Time", "", score);
  // Storing here makes a second end without a new start score only the gap: a start at 40 and ends
  // at 100 and 130 score 60 and 30.
  fw::Prefs::SetFloat(ZubraGA::kPlaytimeKey, static_cast<float>(now));
  fw::Log::Info(name + std::string(logSuffix));
}

void Resource(fw::ResourceFlow flow, const std::string& name, int32_t amount,
              std::string_view itemType, std::string_view detail) {
  Sdk().AddResourceEvent(flow, name, static_cast<float>(amount), itemType, detail);
  fw::Log::Info(fmt::format("{}{}{}", name, flow == fw::ResourceFlow::Source ? "+" : "-", amount));
}

// The parts become one event name, so "Shop" and "Open" are sent as "Shop:Open". An empty optional
// means an event without a value, which is different from sending 0.
void Design(std::initializer_list<std::string_view> details, std::optional<float> value) {
  Sdk().AddDesignEvent(fmt::format("{}", fmt::join(details, ":")), value);
}

}  // namespace

std::string ZubraGA::CurrencyEnumToString(Currency currency) {
  static constexpr const char* kNames[] = {"Coin", "Money", "Diamond", "Heart", "Star", "Flower"};
  auto v = static_cast<int32_t>(currency);
  // The range is tested before the table is indexed, as an enum can hold any 32-bit number: 5
  // gives "Flower", 6 gives "6". A new member needs its name at the matching position and a higher
  // limit here, or it is reported as a number.
  return v >= 0 && v < 6 ? kNames[v] : std::to_string(v);
}

std::string ZubraGA::ItemEnumToString(GameItem item) {
  auto v = static_cast<int32_t>(item);
  // Values count from 0 but names from 1, padded to three digits: 0 gives "Item001", 10 gives
  // "Item011", and 11 falls outside and gives "11".
  return v >= 0 && v <= 10 ? fmt::format("Item{:03}", v + 1) : std::to_string(v);
}

std::string ZubraGA::ReasonEnumToString(Reason reason) {
  static constexpr const char* kGains[] = {
      "DailyReward",    "LevelPassReward", "LevelPassRewardDouble", "VideoReward",
      "TaskReward",     "LevelUpReward",   "InGameReward",          "LuckyWheelReward",
      "BuildingOutput", "TreasureReward"};
  static constexpr const char* kCosts[] = {"Upgrade", "StorePurchase", "SpecialLevelCost",
                                           "BuyItem", "Unlock",        "Use"};
  // Two separate ranges, each with its own table in enum order: 3 gives "VideoReward", 103 becomes
  // index 3 of the costs and gives "BuyItem", while 42 or 106 match neither and come out as
  // digits.
  auto v = static_cast<int32_t>(reason);
  if (v >= 0 && v < 10) return kGains[v];
  if (v >= 100 && v < 106) return kCosts[v - 100];
  return std::to_string(v);
}

void ZubraGA::ProgressStart(int32_t level) {
  std::string name = LevelName(level);
  Sdk().AddProgressionEvent(fw::ProgressionStatus::Start, name, "", "", std::nullopt);
  // Restarts the measurement, so time spent before this level began is left out of its score.
  fw::Prefs::SetFloat(kPlaytimeKey, fw::Time::time());
  fw::Log::Info(name + " Start");
}

void ZubraGA::ProgressComplete(int32_t level) {
  ProgressEnd(fw::ProgressionStatus::Complete, level, " Complete");
}

void ZubraGA::ProgressFail(int32_t level) {
  ProgressEnd(fw::ProgressionStatus::Fail, level, " Fail");
}

void ZubraGA::CurrencyIncrease(Currency currency, int32_t amount, std::string_view reason,
                               std::string_view detail) {
  Resource(fw::ResourceFlow::Source, CurrencyEnumToString(currency), amount, reason, detail);
}
void ZubraGA::CurrencyIncrease(Currency currency, int32_t amount, Reason reason,
                               std::string_view detail) {
  // The converted reason is a string, which selects the string_view overload and not this one
  // again. The temporary string lives until that call returns, so the view into it stays valid.
  // The other Reason forms work the same way.
  CurrencyIncrease(currency, amount, ReasonEnumToString(reason), detail);
}
void ZubraGA::CurrencyDecrease(Currency currency, int32_t amount, std::string_view reason,
                               std::string_view detail) {
  Resource(fw::ResourceFlow::Sink, CurrencyEnumToString(currency), amount, reason, detail);
}
void ZubraGA::CurrencyDecrease(Currency currency, int32_t amount, Reason reason,
                               std::string_view detail) {
  CurrencyDecrease(currency, amount, ReasonEnumToString(reason), detail);
}
void ZubraGA::ItemIncrease(GameItem item, int32_t amount, std::string_view reason,
                           std::string_view detail) {
  Resource(fw::ResourceFlow::Source, ItemEnumToString(item), amount, reason, detail);
}
void ZubraGA::ItemIncrease(GameItem item, int32_t amount, Reason reason, std::string_view detail) {
  ItemIncrease(item, amount, ReasonEnumToString(reason), detail);
}
void ZubraGA::ItemDecrease(GameItem item, int32_t amount, std::string_view reason,
                           std::string_view detail) {
  Resource(fw::ResourceFlow::Sink, ItemEnumToString(item), amount, reason, detail);
}
void ZubraGA::ItemDecrease(GameItem item, int32_t amount, Reason reason, std::string_view detail) {
  ItemDecrease(item, amount, ReasonEnumToString(reason), detail);
}

void ZubraGA::IndependentEventRecord(std::string_view a) { Design({a}, std::nullopt); }
// The number travels as the event's value and is not joined to the name: "Shop" with 3 is sent as
// "Shop" and the value 3, whereas the text "3" would make the name "Shop:3".
void ZubraGA::IndependentEventRecord(std::string_view a, float n) { Design({a}, n); }
void ZubraGA::IndependentEventRecord(std::string_view a, std::string_view b) {
  Design({a, b}, std::nullopt);
}
void ZubraGA::IndependentEventRecord(std::string_view a, std::string_view b, float n) {
  Design({a, b}, n);
}
void ZubraGA::IndependentEventRecord(std::string_view a, std::string_view b, std::string_view c) {
  Design({a, b, c}, std::nullopt);
}
void ZubraGA::IndependentEventRecord(std::string_view a, std::string_view b, std::string_view c,
                                     float n) {
  Design({a, b, c}, n);
}
void ZubraGA::IndependentEventRecord(std::string_view a, std::string_view b, std::string_view c,
                                     std::string_view d) {
  Design({a, b, c, d}, std::nullopt);
}
void ZubraGA::IndependentEventRecord(std::string_view a, std::string_view b, std::string_view c,
                                     std::string_view d, float n) {
  Design({a, b, c, d}, n);
}
void ZubraGA::IndependentEventRecord(std::string_view a, std::string_view b, std::string_view c,
                                     std::string_view d, std::string_view e) {
  Design({a, b, c, d, e}, std::nullopt);
}
void ZubraGA::IndependentEventRecord(std::string_view a, std::string_view b, std::string_view c,
                                     std::string_view d, std::string_view e, float n) {
  Design({a, b, c, d, e}, n);
}

void ZubraGA::WebCondition() {
  const char* text = nullptr;
  switch (fw::Application::internetReachability()) {
    case fw::NetworkReachability::NotReachable:
      text = "NoInternet";
      break;
    case fw::NetworkReachability::ReachableViaCarrierDataNetwork:
      text = "CellularData";
      break;
    case fw::NetworkReachability::ReachableViaLocalAreaNetwork:
      text = "Wi-Fi";
      break;
  }
  // A reachability value that matches no case leaves text null, and then nothing is sent or
  // logged.
  if (!text) return;
  Sdk().AddDesignEvent(text, std::nullopt);
  fw::Log::Info(text);
}

void ZubraGA::TimeStamp() {
  using namespace std::chrono;
  // The local calendar date-time read as if it were UTC: the count includes the zone's offset.
  auto now = duration<double>(fw::Application::Now().time_since_epoch()).count();
  // Rounded down, not cut off, so that the fraction is never negative, even before 1970: -1.5
  // gives whole -2 and fraction 0.5. In a UTC zone the count is then -2, and the correction below
  // makes it -1.
  std::time_t whole = static_cast<std::time_t>(std::floor(now));
  double fraction = now - static_cast<double>(whole);
  std::tm local{};
  // Splitting by local rules and joining by UTC rules is what adds the offset: two hours ahead of
  // UTC, instant 0 reads as 02:00 and counts as 7200.
  localtime_r(&whole, &local);
  int64_t count = static_cast<int64_t>(timegm(&local));
  if (count < 0 && fraction > 0) ++count;  // truncation toward zero
  Sdk().AddDesignEvent("TimeStamp", static_cast<float>(count));
  fw::Log::Info(fmt::format("当前时间戳: {}", count));
}

int32_t ZubraGA::WholeSeconds(double seconds) {
  // NaN fails every comparison below and would reach the cast, which is undefined for it.
  if (std::isnan(seconds)) return 0;
  double floored = std::floor(seconds);
  // Both limits are tested before the cast, because converting a double outside the 32-bit range
  // is undefined. So 63.9 gives 63, -0.2 gives -1, and 3000000000 gives 2147483647.
  if (floored <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (floored >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(floored);
}

}  // namespace Zubra
