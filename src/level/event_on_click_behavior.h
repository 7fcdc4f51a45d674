// Forwards a press on its object's collider to the one handler shared by every
// instance, if some code has registered one. Main thread.
#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/shared.h"

class EventOnClickBehavior : public fw::Component {
  FW_COMPONENT(EventOnClickBehavior)
 public:
  using Del = std::function<void(fw::GameObject&)>;
  static inline fw::Shared<Del> handler{};  // empty unless registered

  static void Describe(fw::TypeBuilder<EventOnClickBehavior>&) {}

  void OnMouseDown() override {
    if (Del& h = *handler) h(gameObject());
  }
};
