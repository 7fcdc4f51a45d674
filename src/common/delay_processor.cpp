// Deferred calls on a per-scene holder object.
#include "common/delay_processor.h"

#include <string>
#include <utility>

#include "common/common_tools.h"
#include "platform/engine.h"

namespace Assets::Scripts::Common {

// Finds or creates the holder object and its component in the active scene, then starts one
// coroutine per call there, so waiting calls run independently of each other.
void DelayProcessor::DelayProcess(float time, std::function<void()> action) {
  fw::GameObject* holder = CommonTools::FindSceneRoot(kHolderName);
  if (!holder) holder = &fw::Engine::Current().CreateObject(std::string(kHolderName));
  auto* processor = holder->GetComponent<DelayProcessor>();
  if (!processor) processor = holder->AddComponent<DelayProcessor>();
  processor->DelayProcessFunc(time, std::move(action));
}

void DelayProcessor::DelayProcessFunc(float time, std::function<void()> action) {
  StartCoroutine(IDelayProcess(time, std::move(action)));
}

// The parameters are taken by value so that the coroutine keeps its own copies while it waits.
fw::Routine DelayProcessor::IDelayProcess(float time, std::function<void()> action) {
  co_await fw::WaitForSeconds{time};
  // Calling an empty std::function would throw.
  if (action) action();
}

}  // namespace Assets::Scripts::Common
