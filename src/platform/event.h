// Multicast events with handlers added and removed by identity (target and
// member), as shared button events need. Main thread; not synchronised.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace fw {

template <class... Args>
class Event {
 public:
  template <class T>
  void Add(T* target, void (T::*member)(Args...)) {
    handlers_.push_back(
        {target, Key(member), [target, member](Args... a) { (target->*member)(a...); }});
  }
  template <class T>
  void Remove(T* target, void (T::*member)(Args...)) {
    RemoveKey(target, Key(member));
  }
  void Add(void (*fn)(Args...)) { handlers_.push_back({nullptr, Key(fn), fn}); }
  void Remove(void (*fn)(Args...)) { RemoveKey(nullptr, Key(fn)); }

  // Calls every handler in the order added. Handlers may add or remove handlers;
  // changes apply from the next Invoke.
  void Invoke(Args... args) const {
    auto copy = handlers_;
    for (auto& h : copy) h.fn(args...);
  }
  bool empty() const { return handlers_.empty(); }
  size_t size() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

 private:
  using KeyBytes = std::array<unsigned char, 2 * sizeof(void*)>;
  template <class P>
  static KeyBytes Key(P p) {
    static_assert(sizeof(P) <= sizeof(KeyBytes));
    KeyBytes k{};
    std::memcpy(k.data(), &p, sizeof(P));
    return k;
  }
  void RemoveKey(const void* target, const KeyBytes& key) {
    // Removes the last matching handler, one per call, as multicast delegates do.
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      if (it->target == target && it->key == key) {
        handlers_.erase(std::next(it).base());
        return;
      }
    }
  }
  struct Handler {
    const void* target;
    KeyBytes key;
    std::function<void(Args...)> fn;
  };
  std::vector<Handler> handlers_;
};

}  // namespace fw
