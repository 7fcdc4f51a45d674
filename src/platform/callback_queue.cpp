// The main thread's callback queue: a locked list swapped out before it runs.
#include "platform/callback_queue.h"

namespace fw {

void CallbackQueue::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(fn));
}

void CallbackQueue::Drain(const std::function<void(const std::function<void()>&)>& run) {
  {
    std::lock_guard lock(mutex_);
    draining_.swap(posted_);
  }
  for (const auto& fn : draining_) run(fn);
  draining_.clear();
}

}  // namespace fw
