// Deferred calls: runs a callback once after a delay in game time, for callers
// that own no component of their own. The holder object belongs to the active
// scene, so a scene change drops every call still waiting on it.
#pragma once

#include <functional>
#include <string_view>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/routine.h"

namespace Assets::Scripts::Common {

class DelayProcessor : public fw::Component {
  FW_COMPONENT(DelayProcessor)
 public:
  static constexpr std::string_view kHolderName = "_DelayProcessor";
  static void Describe(fw::TypeBuilder<DelayProcessor>&) {}

  // Calls `action` after `time` seconds of scaled game time (0 or less: next
  // frame) on the active scene's holder, which is made on first use.
  static void DelayProcess(float time, std::function<void()> action);
  void DelayProcessFunc(float time, std::function<void()> action);
  // Waits, then calls `action` once if it is set.
  fw::Routine IDelayProcess(float time, std::function<void()> action);
};

}  // namespace Assets::Scripts::Common
