// Step-wise routines as C++20 coroutines. A routine is owned by a component,
// runs its first step inside StartCoroutine, and resumes in the frame loop's
// routine step when its wait is over. It ends with its component or when stopped.
//
//   fw::Routine Blink() { while (true) { co_await fw::WaitForSeconds{0.5f}; ... } } Main thread.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace fw {

// Waits in game time (stands still at time scale 0). 0 or less: the next frame.
struct WaitForSeconds {
  float seconds;
};
// Waits in real time, whatever the time scale.
struct WaitForSecondsRealtime {
  float seconds;
};
// Resumes in the next frame.
struct NextFrame {};

enum class WaitKind : uint8_t { None, Frame, GameSeconds, RealSeconds };

class Routine {
 public:
  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double waitSeconds = 0;
    std::exception_ptr error;

    // Frames come from a pool of freed ones, so that routines started in play
    // allocate nothing once frames of their size have been used.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Routine get_return_object() {
      return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(WaitForSeconds w) {
      waitKind = WaitKind::GameSeconds;
      waitSeconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(WaitForSecondsRealtime w) {
      waitKind = WaitKind::RealSeconds;
      waitSeconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(NextFrame) {
      waitKind = WaitKind::Frame;
      waitSeconds = 0;
      return {};
    }
  };
  using HandleType = std::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  // Hands the coroutine to the scheduler.
  HandleType Release() {
    auto h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  explicit Routine(HandleType h) : h_(h) {}
  HandleType h_;
};

// Identifies a started routine for StopCoroutine; 0 is none.
using RoutineId = uint64_t;

}  // namespace fw
