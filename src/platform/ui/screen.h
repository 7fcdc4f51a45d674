// The screen the game draws on, in pixels: the window's drawable size on the
// desktop, the configured size (720x1280 by default) in headless runs. Main thread.
#pragma once

namespace fw {

class Screen {
 public:
  static int width();
  static int height();
};

}  // namespace fw
