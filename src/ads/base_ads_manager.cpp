// The ad manager base: single instance, remote tuning, rewarded request and time-scale operations.
#include "ads/base_ads_manager.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>

#include "ads/zubra_ads_base.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text_format.h"
#include "platform/time.h"

namespace {

// Keeps one ad manager alive and holds the state that concrete managers build on. Awake seeds the
// shared timing values from the shipped settings, lets the remote configuration overwrite them,
// and only then calls InitSDK. Later remote updates take the same path: the text is trimmed,
// parsed strictly, and stored only when valid. The time operations set time scale and audio pause
// together.
std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// Decimal text, whole and signed; nothing for anything else (or out of range).
template <class T>
std::optional<T> ParseDecimal(std::string_view text) {
  text = Trim(text);
  // from_chars takes no leading plus, so it is dropped here; without the second check "+-5" would
  // then read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must use up the whole text: "30s" is refused, and so is "2.5" when T is int.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Toward zero, saturating at the ends of int's range (NaN gives 0).
int TruncateToInt(float v) {
  if (std::isnan(v)) return 0;
  // Converting an out-of-range float to int is undefined. The bound is 2^31 because INT_MAX has no
  // exact float.
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

// Reads `key` with the default text `fallback`; keeps `target` when the text is not a T.
template <class T, class Stored>
void Tune(std::string_view key, const std::string& fallback, Stored& target) {
  std::string text = fw::AnalyticsSdk::Current().GetRemoteConfigValue(key, fallback);
  // T decides which text is accepted, Stored how it is kept: FORCE_ADS is a float but read as int,
  // so "12.5" leaves it unchanged.
  if (std::optional<T> v = ParseDecimal<T>(text)) target = static_cast<Stored>(*v);
}

}  // namespace

std::string BaseAdsManager::GaSdkName() { return "admob"; }

void BaseAdsManager::Awake() {
  // A repeated call on the live instance must stop here, or the next test would take it for a
  // duplicate and destroy it.
  if (INSTANCE->get() == this) return;
  if (*INSTANCE) {
    gameObject().SetActive(false);
    fw::Destroy(gameObject());
    return;
  }
  INSTANCE = this;
  fw::Time::SetTargetFrameRate(60);
  AdsInfoSetting = ZubraAdsBase::Setting();
  // These seeds must come before the remote read below, which uses them as its fallback texts.
  INTER_ADS = AdsInfoSetting.interstitialAdsCd;
  FORCE_ADS = AdsInfoSetting.forceAdsCd;
  fw::AnalyticsSdk& analytics = fw::AnalyticsSdk::Current();
  analytics.Initialize();
  // Once per SDK, whichever manager subscribed before.
  analytics.remoteConfigsUpdated.Remove(&MyOnRemoteConfigsUpdateFunction);
  analytics.remoteConfigsUpdated.Add(&MyOnRemoteConfigsUpdateFunction);
  MyOnRemoteConfigsUpdateFunction();
  InitSDK();
  fw::DontDestroyOnLoad(gameObject());
  fw::Log::Info("Base Ads Manager Init Success!");
}

// ResetTime returns to this value, not to the scale in force before an ad: recorded at 1 and later
// slowed to 0.5, time resumes at 1.
void BaseAdsManager::Start() { originTimeScale = fw::Time::timeScale(); }

int BaseAdsManager::ReturnADStartLvl() { return START_ADS_LV; }

// One request is held at a time; a new one replaces the type and callback of the last. Both are
// stored before the ad is asked for, so an override can already read them.
void BaseAdsManager::ShowRewardAds(RewardType rType, std::function<void()> p) {
  rewardType = rType;
  rewardCallback = std::move(p);
  PlayerRewardAds();
}

namespace {

// Every reward type: the enumeration member's name and the placement text.
struct RewardTypeNames {
  BaseAdsManager::RewardType type;
  const char* name;
  const char* placement;
};

const RewardTypeNames* NamesOf(BaseAdsManager::RewardType type) {
  using RewardType = BaseAdsManager::RewardType;
  static constexpr RewardTypeNames kTypes[] = {
      {RewardType::Null, "Null", ""},
      {RewardType::GetMoney, "GetMoney", "Get_Money"},
      {RewardType::DoubleCoins, "DoubleCoins", "Double_Money"},
      {RewardType::Upgrade, "Upgrade", "Upgrade"},
      {RewardType::GetSkin, "GetSkin", "Get_Skin"},
      {RewardType::Revive, "Revive", "Revive"},
      {RewardType::SkinProgress, "SkinProgress", "SkinProgress"},
      {RewardType::Test, "Test", "Test"},
  };
  for (const RewardTypeNames& t : kTypes)
    if (t.type == type) return &t;
  // A value outside the table gives null; for 42, RewardTypeName then returns "42" and the
  // placement is empty.
  return nullptr;
}

}  // namespace

std::string BaseAdsManager::RewardTypeName(RewardType type) {
  const RewardTypeNames* names = NamesOf(type);
  return names ? names->name : std::to_string(static_cast<int32_t>(type));
}

std::string BaseAdsManager::GetGAPlacementByRewardType() const {
  const RewardTypeNames* names = NamesOf(rewardType.get());
  return names ? names->placement : "";
}

void BaseAdsManager::StopTime() {
  fw::Time::SetTimeScale(0);
  fw::AudioListener::SetPause(true);
}

void BaseAdsManager::ResetTime() {
  fw::Time::SetTimeScale(originTimeScale);
  fw::AudioListener::SetPause(false);
}

void BaseAdsManager::OnApplicationPauseOnAds(bool isPaused) {
  fw::Time::SetTimeScale(isPaused ? 0 : originTimeScale);
  fw::AudioListener::SetPause(isPaused);
}

void BaseAdsManager::MyOnRemoteConfigsUpdateFunction() {
  // The fallback is the current value cut to whole seconds, so if the SDK answers with it, 30.5
  // becomes 30. START_ADS_LV and AFK_ADS fall back to fixed texts instead, and such an answer sets
  // them to 3 and 20.
  Tune<float>("INTER_ADS", std::to_string(TruncateToInt(INTER_ADS)), INTER_ADS.get());
  Tune<int>("START_ADS_LV", "3", START_ADS_LV.get());
  Tune<int>("AFK_ADS", "20", AFK_ADS.get());
  Tune<int>("FORCE_ADS", std::to_string(TruncateToInt(FORCE_ADS)), FORCE_ADS.get());
  fw::Log::Info(fw::FormatFloat(INTER_ADS) + "_" + std::to_string(START_ADS_LV.get()));
  fw::Log::Info(fw::FormatFloat(AFK_ADS) + "_" + fw::FormatFloat(FORCE_ADS));
}
