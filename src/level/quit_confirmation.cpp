// The quit panel's operations.
#include "level/quit_confirmation.h"

#include "platform/engine.h"

// Publishes the panel's operations by name for the scene to bind, and passes a confirmed quit on
// to the engine as a request.
void QuitConfirmation::Describe(fw::TypeBuilder<QuitConfirmation>& t) {
  t.Field("QuitPanel", &QuitConfirmation::QuitPanel)
      .Operation("Ask", &QuitConfirmation::Ask)
      .Operation("Cancel", &QuitConfirmation::Cancel)
      .Operation("Quit", &QuitConfirmation::Quit);
}

void QuitConfirmation::Quit() { gameObject().engine().RequestQuit(); }
