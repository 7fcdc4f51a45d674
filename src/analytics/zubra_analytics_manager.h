// Ties the analytics session to the app's life: a session from creation, the
// network condition and device clock once at start, "Playtime" and the session's
// end on every pause and at quit, a new session on every resume (the engine's
// resumed notice right after creation included). Survives scene changes; meant
// for a scene opened once per launch (it has no guard against a second copy).
#pragma once

#include "platform/component.h"
#include "platform/fields.h"

namespace Zubra {

class ZubraAnalyticsManager : public fw::Component {
  FW_COMPONENT(ZubraAnalyticsManager)
 public:
  static void Describe(fw::TypeBuilder<ZubraAnalyticsManager>& t);

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // The start reports again: WebCondition, then TimeStamp.
  void OnGameInit();

 private:
  // "Playtime" with the whole seconds of game time since launch, then the session's end.
  void EndWithPlaytime();
};

}  // namespace Zubra
