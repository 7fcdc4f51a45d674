// A component of the test scenes that drives the ad SDK as an ad manager would:
// it starts the SDK, shows the banner once created, and shows every interstitial
// as soon as it has loaded, loading the next when one closes. Scenario tests and
// screenshots of the house advert run on it. A failed load is retried at once.
#pragma once

#include <string>

#include "platform/ads/ad_sdk.h"
#include "platform/component.h"

namespace fw {
template <class T>
class TypeBuilder;
}

namespace fw::app {

class TestAdvertiser : public Component {
  FW_COMPONENT(TestAdvertiser)
 public:
  // Scene fields: interstitialId, bannerId, topBanner.
  static void Describe(TypeBuilder<TestAdvertiser>& t);

  std::string interstitialId = "inter";
  std::string bannerId = "banner";
  bool topBanner = false;

  void Awake() override;
  void OnDestroy() override;

 private:
  void Initialized(const AdSdkConfiguration&);
  void Loaded(const std::string& id, const AdInfo&);
  void Hidden(const std::string& id, const AdInfo&);
  void LoadFailed(const std::string& id, const AdErrorInfo&);
};

}  // namespace fw::app
