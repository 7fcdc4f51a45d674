// The desktop's keys on a screen: Space and Enter press the screen's primary
// control (held as long as the key is: in a level it is the action button),
// Escape goes back, as the phone's back button does. The controls are named by
// path in the scene, so a control that appears later (the lose screen, the quit
// panel) takes over once it is active; the first active name of a list wins.
// Nothing answers while an advert is up. Main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/handle.h"
#include "platform/ui/button.h"

class KeyboardShortcuts : public fw::Component {
  FW_COMPONENT(KeyboardShortcuts)
 public:
  static void Describe(fw::TypeBuilder<KeyboardShortcuts>& t);

  std::vector<std::string> primary;  // Space, Enter: pressed down and released with the key
  std::vector<std::string> back;     // Escape: clicked
  // Escape when no `back` control is active (the menu asks whether to quit).
  std::vector<fw::ButtonCall> onBack;

  static constexpr const char* kAdvertRoot = "AdCard";  // active while an advert shows

  void Update() override;

 private:
  fw::GameObject* FirstActive(const std::vector<std::string>& names) const;
  void Send(fw::GameObject& control, bool down);

  // The control each primary key went down on, to release the same one.
  struct Held {
    std::string key;
    fw::Handle<fw::GameObject> control;
  };
  std::vector<Held> held_;
};
