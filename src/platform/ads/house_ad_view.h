// The local ad network's screen, made of the engine's own screen controls on a
// root that survives scene changes, over every other canvas: "AdBanner" (the
// strip at the top or bottom), "AdCard" (the full-screen house advert, with a
// countdown) and "AdCloseButton" (shown once the advert may be closed), each
// active only while shown. While the card is up it takes all pointer input.
// The canvas is 720 units wide at any screen size, so the advert scales with the
// width; the strip is int(width / 6.4) + 25 px high, 137 px on a 720-px-wide
// screen, the band scene layouts keep free. Main thread.
#pragma once

#include <functional>
#include <string>

#include "platform/ads/ad_sdk.h"
#include "platform/handle.h"

namespace fw {

class Engine;
class GameObject;
class Text;

class HouseAdView {
 public:
  struct Actions {
    std::function<void()> close, clickCard, clickBanner;
  };
  HouseAdView(Engine& engine, Actions actions);
  ~HouseAdView();

  // The card for an advert `elapsed` seconds into its `duration`.
  void ShowCard(AdUnitType type, double elapsed, double duration, bool closable);
  void HideCard();
  void ShowBanner(BannerPosition position, Color background);
  void HideBanner();

  // Follows the screen's size (a window may be resized); once a frame.
  void FitToScreen();

  static int BannerHeight(int screenWidth);

 private:
  GameObject& Root();  // made again if something destroyed it
  void Build();

  Engine& engine_;
  Actions actions_;
  Handle<GameObject> root_;
  Handle<GameObject> card_, closeButton_, banner_;
  Handle<Text> title_, body_, countdown_;
};

}  // namespace fw
