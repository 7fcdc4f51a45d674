// Game-facing clocks on the current engine.
#include "platform/time.h"

#include "platform/engine.h"

namespace fw {

// Forwards to the current engine, looked up anew on each call; only the fixed step is a constant
// and needs no engine. Game and real time are cast to float, whose steps grow coarser as the
// values rise.
float Time::time() { return static_cast<float>(Engine::Current().time()); }
float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::Current().realTime()); }
float Time::fixedDeltaTime() { return Engine::kFixedStep; }
float Time::timeScale() { return Engine::Current().timeScale(); }
void Time::SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
int Time::frameCount() { return Engine::Current().frameCount(); }
int Time::targetFrameRate() { return Engine::Current().targetFrameRate(); }
void Time::SetTargetFrameRate(int fps) { Engine::Current().SetTargetFrameRate(fps); }

}  // namespace fw
