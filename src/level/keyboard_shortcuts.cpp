// Keys to screen controls: down and up on the primary control, a click on back.
#include "level/keyboard_shortcuts.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"

namespace {
// Turns key edges into pointer events each frame: releases first, then, unless an advert is up,
// new presses and the back key. A press goes to the first active control of its list and is noted
// in held_ under its key. The release looks the key up there instead of searching again, so it
// reaches the pressed control even if another has since become the first active one.
constexpr const char* kPrimaryKeys[] = {"space", "return", "keypad enter"};
constexpr const char* kBackKey = "escape";
}  // namespace

void KeyboardShortcuts::Describe(fw::TypeBuilder<KeyboardShortcuts>& t) {
  t.Field("primary", &KeyboardShortcuts::primary)
      .Field("back", &KeyboardShortcuts::back)
      .Field("onBack", &KeyboardShortcuts::onBack);
}

fw::GameObject* KeyboardShortcuts::FirstActive(const std::vector<std::string>& names) const {
  for (const std::string& name : names)
    if (fw::GameObject* o = gameObject().engine().Find(name)) return o;
  return nullptr;
}

void KeyboardShortcuts::Send(fw::GameObject& control, bool down) {
  fw::PointerEvent e;
  fw::Engine& engine = gameObject().engine();
  if (down)
    engine.SendToComponents(control, "OnPointerDown", [&](Component& c) { c.OnPointerDown(e); });
  else
    engine.SendToComponents(control, "OnPointerUp", [&](Component& c) { c.OnPointerUp(e); });
}

void KeyboardShortcuts::Update() {
  // A release always reaches the control it pressed, advert or not, so nothing stays held.
  for (const char* key : kPrimaryKeys) {
    if (!fw::Input::GetKeyUp(key)) continue;
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == key; });
    if (it == held_.end()) continue;
    // Copied out before erase, which invalidates the iterator. The handle is tested afterwards
    // because the control may have gone while the key was down.
    fw::Handle<fw::GameObject> control = it->control;
    held_.erase(it);
    if (control) Send(*control, false);
  }
  if (gameObject().engine().Find(kAdvertRoot)) return;
  for (const char* key : kPrimaryKeys) {
    if (!fw::Input::GetKeyDown(key)) continue;
    if (fw::GameObject* control = FirstActive(primary)) {
      // Each key gets its own entry, so Space and Enter held together on one control send it two
      // downs and two ups.
      held_.push_back({key, control});
      Send(*control, true);
    }
  }
  if (fw::Input::GetKeyDown(kBackKey)) {
    if (fw::GameObject* control = FirstActive(back)) {
      Send(*control, true);
      Send(*control, false);
    } else {
      for (const fw::ButtonCall& call : onBack) call.operation->call(*call.target, call.argument);
    }
  }
}
