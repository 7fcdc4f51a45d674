// The ads debug panel: its clocks, banner history, cool-down texts and buttons.
#include "ads/debug_manager.h"

#include <string>

#include "ads/base_ads_manager.h"
#include "analytics/zubra_ga.h"
#include "common/single_instance.h"
#include "platform/app_info.h"
#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/text_format.h"
#include "platform/time.h"

namespace {

// Keeps the tester's view of ad timing. Update advances two clocks of its own, interstitial and
// banner, and notices from the ad manager set them back to 0; the idle and forced times arrive
// ready-made and are only displayed. Start binds the eight texts that the other methods write
// through, so it has to run before Update, a notice or the panel button. Cool-downs and the
// provider name are read when the panel opens, not while it stays open.
constexpr fw::Color kRewardYellow{1, 0.92156863f, 0.015686275f, 1};

// Writes only when the shown value changes.
void Show(fw::Text& label, const std::string& text) {
  if (label.text != text) label.text = text;
}

// `AFK_ADS` and the like cut toward zero, as the panel shows them.
int Truncate(float v) { return static_cast<int>(v); }

}  // namespace

void DebugManager::Describe(fw::TypeBuilder<DebugManager>& t) {
  t.Field("debugPanel", &DebugManager::debugPanel)
      .Field("fps", &DebugManager::fps)
      .Field("button", &DebugManager::button)
      .Field("AdsProvider", &DebugManager::AdsProvider)
      .Field("reward", &DebugManager::reward)
      .Field("interTime", &DebugManager::interTime)
      .Field("bannertime", &DebugManager::bannertime)
      .Operation("onClickDebugPanel", &DebugManager::onClickDebugPanel)
      .Operation("OnClickFps", &DebugManager::OnClickFps)
      .Operation("ShowReward", &DebugManager::ShowReward)
      .Operation("Test", &DebugManager::Test)
      .Operation("AddGold", &DebugManager::AddGold)
      .Operation("SkipLevel", &DebugManager::SkipLevel);
}

void DebugManager::Awake() { ClaimSingleInstance(*this, instance.get()); }

void DebugManager::Start() {
  if (fw::Application::isDevelopmentBuild()) button->SetActive(true);
  timeQueue.clear();
  fw::Transform& layout = *transform().GetChild(0)->GetChild(2);
  // A missing child and a child without a Text end in the same error, thrown at the first name
  // that fails, so the later texts stay unbound.
  auto find = [&layout](std::string_view name) -> fw::Text* {
    fw::Transform* child = layout.Find(name);
    fw::Text* text = child ? child->gameObject().GetComponent<fw::Text>() : nullptr;
    if (!text)
      throw fw::SceneError(std::string("debug panel text \"").append(name).append("\" not found"));
    return text;
  };
  afkTimeText = find("AfkTime");
  afkCdText = find("AfkCd");
  forceTimeText = find("ForceTime");
  forceCdText = find("ForceCd");
  interTimeText = find("InterTime");
  interCdText = find("InterCd");
  bannerTimeText = find("BannerTime");
  bannerHistText = find("BannerHist");
}

void DebugManager::Update() {
  interTime += fw::Time::deltaTime();
  Show(*interTimeText, fw::FormatFixed(interTime, 1));
  // The history is rewritten here rather than in setBannerTime, so several notices between two
  // frames cost one rewrite.
  if (trigger) {
    trigger = false;
    updateBannerTime();
  }
  bannertime += fw::Time::deltaTime();
  Show(*bannerTimeText, fw::FormatFixed(bannertime, 1));
}

void DebugManager::setInterTime() {
  interTime = 0;
  fw::Log::Info("InterTime");
}

void DebugManager::UpdateAFKTimeInterval(float timeafk) {
  afkTime = timeafk;
  Show(*afkTimeText, fw::FormatFixed(afkTime, 1));
}

void DebugManager::UpdateForceTimeInterval(float time) {
  forceTime = time;
  Show(*forceTimeText, fw::FormatFixed(forceTime, 1));
}

void DebugManager::setBannerTime() {
  // The interval is saved before the clock restarts. With 5, 30 and 30 queued, a notice at 12.5
  // makes four entries and the size test drops the 5, leaving 30, 30 and 12.5.
  timeQueue.push_back(bannertime);
  bannertime = 0;
  trigger = true;
  if (timeQueue.size() == 4) timeQueue.pop_front();
}

void DebugManager::resetForceTime() {
  forceTime = 0;
  // Update refreshes only the other two clocks, so this text has to be written here.
  Show(*forceTimeText, fw::FormatFixed(forceTime, 1));
}

void DebugManager::updateBannerTime() {
  std::string text;
  // Intervals 5, 30 and 12.5 become 5.0__30.0__12.5__, closing separator included; an empty queue
  // clears the text.
  for (float interval : timeQueue) {
    text += fw::FormatFixed(interval, 1);
    text += "__";
  }
  Show(*bannerHistText, text);
}

void DebugManager::onClickDebugPanel() {
  if (debugPanel->activeSelf()) {
    debugPanel->SetActive(false);
    return;
  }
  // Refreshed before the panel appears, so it opens with the current cool-downs.
  updateTimeInfo();
  adProvider();
  debugPanel->SetActive(true);
}

void DebugManager::updateTimeInfo() {
  afkCd = Truncate(BaseAdsManager::AFK_ADS);
  forceCd = Truncate(BaseAdsManager::FORCE_ADS);
  interCd = Truncate(BaseAdsManager::INTER_ADS);
  Show(*afkCdText, std::to_string(afkCd));
  Show(*forceCdText, std::to_string(forceCd));
  Show(*interCdText, std::to_string(interCd));
}

void DebugManager::adProvider() {
  // With both objects found the second test wins and MAX is shown; with neither, the text keeps
  // what it had.
  if (fw::Find("ToponAdsManager")) Show(*AdsProvider, "Topon");
  if (fw::Find("MAXAdsManager")) Show(*AdsProvider, "MAX");
}

void DebugManager::OnClickFps() { fps->SetActive(!fps->activeSelf()); }

void DebugManager::ShowReward() {
  fw::Handle<DebugManager> self(this);
  (*BaseAdsManager::INSTANCE)->ShowRewardAds(BaseAdsManager::RewardType::Test, [self] {
    // The payout may come after the panel is gone; the handle lets the callback notice that and
    // stop.
    if (!self) return;
    self->reward->color = kRewardYellow;
    self->StartCoroutine(self->DelaySetColorBack());
  });
}

fw::Routine DebugManager::DelaySetColorBack() {
  co_await fw::WaitForSeconds{2};
  reward->color = fw::Color::white();
}

void DebugManager::Test() { (*BaseAdsManager::INSTANCE)->ShowForceInterstitial(); }

void DebugManager::AddGold() {
  using Zubra::ZubraGA;
  ZubraGA::IndependentEventRecord("YourEvent");
  ZubraGA::IndependentEventRecord("YourEvent", 1.0f);
  ZubraGA::IndependentEventRecord("Detail1", "Detail2");
  ZubraGA::IndependentEventRecord("Level8", "Number", 3.0f);
}
