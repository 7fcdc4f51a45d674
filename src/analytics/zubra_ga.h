// The analytics facade: game code's design, progression and resource events
// over the analytics SDK, with their fixed naming scheme and log lines, and the
// two start-up reports (network condition, device clock). Stateless but for
// the "PlaytimeGA" preference; main thread only. The SDK must be initialised.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Zubra {

enum class Currency : int32_t { Coin = 0, Money = 1, Diamond = 2, Heart = 3, Star = 4, Flower = 5 };

enum class GameItem : int32_t {
  Item001 = 0,
  Item002 = 1,
  Item003 = 2,
  Item004 = 3,
  Item005 = 4,
  Item006 = 5,
  Item007 = 6,
  Item008 = 7,
  Item009 = 8,
  Item010 = 9,
  Item011 = 10,
};

enum class Reason : int32_t {
  DailyReward = 0,
  LevelPassReward = 1,
  LevelPassRewardDouble = 2,
  VideoReward = 3,
  TaskReward = 4,
  LevelUpReward = 5,
  InGameReward = 6,
  LuckyWheelReward = 7,
  BuildingOutput = 8,
  TreasureReward = 9,
  // Spending reasons start at 100.
  Upgrade = 100,
  StorePurchase = 101,
  SpecialLevelCost = 102,
  BuyItem = 103,
  Unlock = 104,
  Use = 105,
};

class ZubraGA {
 public:
  // The preference holding the game time of the last progression event.
  static constexpr const char* kPlaytimeKey = "PlaytimeGA";

  // The member's name; a value that is no member gives its decimal number.
  static std::string CurrencyEnumToString(Currency currency);
  static std::string ItemEnumToString(GameItem item);
  static std::string ReasonEnumToString(Reason reason);

  // Progression events on "Level<n>"; complete and fail score the whole seconds
  // of game time since the last progression event.
  static void ProgressStart(int32_t level);
  static void ProgressComplete(int32_t level);
  static void ProgressFail(int32_t level);

  // Resource events: gains are sources, spending sinks; items go in the currency slot.
  static void CurrencyIncrease(Currency currency, int32_t amount, std::string_view reason,
                               std::string_view detail);
  static void CurrencyIncrease(Currency currency, int32_t amount, Reason reason,
                               std::string_view detail);
  static void CurrencyDecrease(Currency currency, int32_t amount, std::string_view reason,
                               std::string_view detail);
  static void CurrencyDecrease(Currency currency, int32_t amount, Reason reason,
                               std::string_view detail);
  static void ItemIncrease(GameItem item, int32_t amount, std::string_view reason,
                           std::string_view detail);
  static void ItemIncrease(GameItem item, int32_t amount, Reason reason, std::string_view detail);
  static void ItemDecrease(GameItem item, int32_t amount, std::string_view reason,
                           std::string_view detail);
  static void ItemDecrease(GameItem item, int32_t amount, Reason reason, std::string_view detail);

  // Design events: the details joined with ":"; the forms ending in a number send it as the value.
  static void IndependentEventRecord(std::string_view eventDetailOne);
  static void IndependentEventRecord(std::string_view eventDetailOne, float numberToRecord);
  static void IndependentEventRecord(std::string_view eventDetailOne,
                                     std::string_view eventDetailTwo);
  static void IndependentEventRecord(std::string_view eventDetailOne,
                                     std::string_view eventDetailTwo, float numberToRecord);
  static void IndependentEventRecord(std::string_view eventDetailOne,
                                     std::string_view eventDetailTwo,
                                     std::string_view eventDetailThree);
  static void IndependentEventRecord(std::string_view eventDetailOne,
                                     std::string_view eventDetailTwo,
                                     std::string_view eventDetailThree, float numberToRecord);
  static void IndependentEventRecord(std::string_view eventDetailOne,
                                     std::string_view eventDetailTwo,
                                     std::string_view eventDetailThree,
                                     std::string_view eventDetailFour);
  static void IndependentEventRecord(std::string_view eventDetailOne,
                                     std::string_view eventDetailTwo,
                                     std::string_view eventDetailThree,
                                     std::string_view eventDetailFour, float numberToRecord);
  static void IndependentEventRecord(std::string_view eventDetailOne,
                                     std::string_view eventDetailTwo,
                                     std::string_view eventDetailThree,
                                     std::string_view eventDetailFour,
                                     std::string_view eventDetailFive);
  static void IndependentEventRecord(std::string_view eventDetailOne,
                                     std::string_view eventDetailTwo,
                                     std::string_view eventDetailThree,
                                     std::string_view eventDetailFour,
                                     std::string_view eventDetailFive, float numberToRecord);

  // "Wi-Fi", "CellularData" or "NoInternet" from the device's reachability.
  static void WebCondition();
  // "TimeStamp": the local calendar date-time as seconds from 1970-01-01 00:00.
  static void TimeStamp();

  // floor(seconds) as a 32-bit integer, saturating at its range (NaN: 0).
  static int32_t WholeSeconds(double seconds);
};

}  // namespace Zubra
