// The splash screen's timer.
#include "level/splash.h"

#include "platform/engine.h"
#include "platform/time.h"

// Asks for 60 frames per second, then waits in a coroutine before loading the menu.
void Splash::Describe(fw::TypeBuilder<Splash>& t) { t.Field("Time", &Splash::Time); }

void Splash::Start() {
  fw::Time::SetTargetFrameRate(60);
  StartCoroutine(OpenMenu());
}

fw::Routine Splash::OpenMenu() {
  // Time is this component's own field here, not the fw::Time class.
  co_await fw::WaitForSeconds{Time};
  gameObject().engine().LoadScene("Menu");
}
