// State that game code keeps in class statics (single instances, shared flags,
// shared events) but that belongs to one engine instance: a new engine starts
// every Shared value again from its initial value, so tests never leak state. Main thread.
#pragma once

#include <cstdint>
#include <utility>

namespace fw {

uint32_t CurrentEngineSerial();  // 0 when no engine exists

template <class T>
class Shared {
 public:
  template <class... A>
  explicit Shared(A&&... initial) : initial_(std::forward<A>(initial)...), value_(initial_) {}

  T& get() {
    uint32_t serial = CurrentEngineSerial();
    if (serial != serial_) {
      value_ = initial_;
      serial_ = serial;
    }
    return value_;
  }
  T* operator->() { return &get(); }
  T& operator*() { return get(); }
  Shared& operator=(const T& v) {
    get() = v;
    return *this;
  }
  operator T&() { return get(); }

 private:
  T initial_;
  T value_;
  uint32_t serial_ = 0;
};

}  // namespace fw
