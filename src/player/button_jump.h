// The action button: turns pointer presses on it into two app-wide events, which
// the figure queues for its next physics step. Main thread.
#pragma once

#include "platform/event.h"
#include "platform/fields.h"
#include "platform/shared.h"

// Takes the component's pointer notices under other names, so that ButtonJump can
// give its shared events the notices' own names.
class PointerNoticeRelay : public fw::Component {
 public:
  void OnPointerDown(const fw::PointerEvent&) final { PointerWentDown(); }
  void OnPointerUp(const fw::PointerEvent&) final { PointerWentUp(); }

 protected:
  virtual void PointerWentDown() = 0;
  virtual void PointerWentUp() = 0;
};

class ButtonJump : public PointerNoticeRelay {
  FW_COMPONENT(ButtonJump)
 public:
  static void Describe(fw::TypeBuilder<ButtonJump>&) {}

  // Raised only while the level play controller allows presses; a touch that is
  // not raised is dropped for good.
  static inline fw::Shared<fw::Event<>> OnPointerDown{};
  static inline fw::Shared<fw::Event<>> OnPointerUp{};

  void OnDestroy() override;

 private:
  void PointerWentDown() override;
  void PointerWentUp() override { Raise(*OnPointerUp); }
  // Whether the event was raised.
  static bool Raise(const fw::Event<>& e);
};
