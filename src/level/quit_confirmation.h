// The menu's "leave the game?" panel, opened by the back key (Escape, the phone's
// back button): YES ends the app, NO closes the panel. Main thread.
#pragma once

#include "platform/fields.h"
#include "platform/handle.h"

class QuitConfirmation : public fw::Component {
  FW_COMPONENT(QuitConfirmation)
 public:
  static void Describe(fw::TypeBuilder<QuitConfirmation>& t);

  fw::Handle<fw::GameObject> QuitPanel;  // hidden until asked

  void Start() override { QuitPanel->SetActive(false); }
  void Ask() { QuitPanel->SetActive(true); }
  void Cancel() { QuitPanel->SetActive(false); }
  void Quit();  // the runner ends the app after this frame
};
