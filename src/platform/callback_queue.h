// The main thread's queue of callbacks: any thread may post; the main thread
// drains it once a frame, in the order posted. A callback posted while the queue
// drains waits for the next drain.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace fw {

class CallbackQueue {
 public:
  // Any thread.
  void Post(std::function<void()> fn);
  // Main thread: runs what was posted before this call, each through `run` (which
  // reports a callback's exception without stopping the rest).
  void Drain(const std::function<void(const std::function<void()>&)>& run);

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> draining_;  // kept between drains: no allocation a frame
};

}  // namespace fw
