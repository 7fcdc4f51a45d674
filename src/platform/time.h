// The engine's clocks as game code reads them. Values are fixed for the whole
// frame (physics callbacks included); a time-scale change applies from the next frame. Main thread.
#pragma once

namespace fw {

class Time {
 public:
  static float time();                  // game seconds since launch, scaled
  static float deltaTime();             // this frame's game delta
  static float unscaledDeltaTime();     // this frame's real delta (capped at 1/3 s)
  static float realtimeSinceStartup();  // real seconds since launch
  static float fixedDeltaTime();        // 0.02 s at every time scale
  static float timeScale();
  static void SetTimeScale(float scale);  // traced as `timescale`
  static int frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace fw
