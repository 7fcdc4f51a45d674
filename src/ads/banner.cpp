// The banner strip's size rule.
#include "ads/banner.h"

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/ui/screen.h"

void Banner::Start() {
  fw::DontDestroyOnLoad(gameObject());
  banner = GetComponent<fw::RectTransform>();
  if (!banner) throw fw::SceneError("Banner needs a RectTransform on its object");
  adjustBannerSize();
}

void Banner::adjustBannerSize() { banner->sizeDelta = SizeFor(fw::Screen::width()); }

fw::Vec2 Banner::SizeFor(int screenWidth) {
  // width / 6.4 is 5 * width / 32: whole numbers keep the cut exact.
  int height = 5 * screenWidth / 32 + 25;
  return {static_cast<float>(screenWidth + 640), static_cast<float>(height)};
}
