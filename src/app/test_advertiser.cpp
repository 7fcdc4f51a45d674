// The test scenes' advertiser.
#include "app/test_advertiser.h"

#include "platform/ads/sdk_key.h"
#include "platform/fields.h"

namespace fw::app {

// Keeps adverts running purely on SDK notices. Awake subscribes and starts the SDK; the
// initialized notice puts up the banner and requests the first interstitial. From then on a loaded
// notice shows the advert, and a hidden or failed one requests the next, so the cycle needs no
// per-frame code.
void TestAdvertiser::Describe(TypeBuilder<TestAdvertiser>& t) {
  t.Field("interstitialId", &TestAdvertiser::interstitialId)
      .Field("bannerId", &TestAdvertiser::bannerId)
      .Field("topBanner", &TestAdvertiser::topBanner);
}

void TestAdvertiser::Awake() {
  AdSdk& sdk = AdSdk::Current();
  // Handlers go on before InitializeSdk, so a notice raised as early as that call still finds
  // them.
  sdk.initialized.Add(this, &TestAdvertiser::Initialized);
  sdk.interstitial.loaded.Add(this, &TestAdvertiser::Loaded);
  sdk.interstitial.hidden.Add(this, &TestAdvertiser::Hidden);
  sdk.interstitial.loadFailed.Add(this, &TestAdvertiser::LoadFailed);
  sdk.SetSdkKey(BuildAdSdkKey());
  sdk.InitializeSdk();
}

void TestAdvertiser::OnDestroy() {
  // The SDK outlives the scene: no notice may reach a destroyed component.
  AdSdk& sdk = AdSdk::Current();
  // Each Remove names the same object and method as its Add in Awake; a subscription added there
  // needs its partner here.
  sdk.initialized.Remove(this, &TestAdvertiser::Initialized);
  sdk.interstitial.loaded.Remove(this, &TestAdvertiser::Loaded);
  sdk.interstitial.hidden.Remove(this, &TestAdvertiser::Hidden);
  sdk.interstitial.loadFailed.Remove(this, &TestAdvertiser::LoadFailed);
}

void TestAdvertiser::Initialized(const AdSdkConfiguration&) {
  AdSdk& sdk = AdSdk::Current();
  // Creation comes first because the colour and show calls address the banner by this id.
  sdk.CreateBanner(bannerId, topBanner ? BannerPosition::TopCenter : BannerPosition::BottomCenter);
  sdk.SetBannerBackgroundColor(bannerId, Color::black());
  sdk.ShowBanner(bannerId);
  sdk.LoadInterstitial(interstitialId);
}

void TestAdvertiser::Loaded(const std::string& id, const AdInfo&) {
  AdSdk::Current().ShowInterstitial(id, "Test");
}

void TestAdvertiser::Hidden(const std::string& id, const AdInfo&) {
  AdSdk::Current().LoadInterstitial(id);
}

void TestAdvertiser::LoadFailed(const std::string& id, const AdErrorInfo&) {
  AdSdk::Current().LoadInterstitial(id);
}

}  // namespace fw::app
