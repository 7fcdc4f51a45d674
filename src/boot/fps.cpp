// The frame counter on real time.
#include "boot/fps.h"

#include "platform/engine.h"
#include "platform/text_format.h"
#include "platform/time.h"

void FPS::Describe(fw::TypeBuilder<FPS>& t) {
  t.Field("fpsText", &FPS::fpsText).Field("updateInterval", &FPS::updateInterval);
}

void FPS::Start() {
  fw::DontDestroyOnLoad(gameObject());
  timeRemaining = updateInterval;
  lastSample = fw::Time::realtimeSinceStartup();
}

void FPS::Update() {
  float now = fw::Time::realtimeSinceStartup();
  float dt = now - lastSample;
  // Real time is read once per frame, so the frame that runs Start measures
  // nothing; counting it would put an infinite rate into the mean.
  if (dt > 0) {
    frames += 1;
    lastSample = now;
    timeRemaining -= dt;
    accumulated += 1 / dt;
    if (timeRemaining <= 0) {
      fps = accumulated / frames;
      accumulated = 0;
      frames = 0;
      timeRemaining = updateInterval;
    }
  }
  fpsText->text = "FPS:" + fw::FormatFixed(fps, 2);
}
