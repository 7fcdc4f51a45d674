// Multicast events with handlers added and removed by identity (target and
// member), as shared button events need. Main thread; not synchronised.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace fw {

template <class... Args>
class Event {
 public:
  template <class T>
  void Add(T* target, void (T::*member)(Args...)) {
    Append({target, Key(member), [target, member](Args... a) { (target->*member)(a...); }});
  }
  template <class T>
  void Remove(T* target, void (T::*member)(Args...)) {
    RemoveKey(target, Key(member));
  }
  void Add(void (*fn)(Args...)) { Append({nullptr, Key(fn), fn}); }
  void Remove(void (*fn)(Args...)) { RemoveKey(nullptr, Key(fn)); }

  // Calls every handler in the order added. Handlers may add or remove handlers;
  // changes apply from the next Invoke. The list is copied on change, never on
  // Invoke, so a press allocates nothing.
  void Invoke(Args... args) const {
    std::shared_ptr<const List> list = handlers_;
    if (list)
      for (const Handler& h : *list) h.fn(args...);
  }
  bool empty() const { return size() == 0; }
  size_t size() const { return handlers_ ? handlers_->size() : 0; }
  void Clear() { handlers_.reset(); }

 private:
  using KeyBytes = std::array<unsigned char, 2 * sizeof(void*)>;
  template <class P>
  static KeyBytes Key(P p) {
    static_assert(sizeof(P) <= sizeof(KeyBytes));
    KeyBytes k{};
    std::memcpy(k.data(), &p, sizeof(P));
    return k;
  }
  struct Handler {
    const void* target;
    KeyBytes key;
    std::function<void(Args...)> fn;
  };
  using List = std::vector<Handler>;

  void Append(Handler h) {
    auto list = handlers_ ? std::make_shared<List>(*handlers_) : std::make_shared<List>();
    list->push_back(std::move(h));
    handlers_ = std::move(list);
  }
  void RemoveKey(const void* target, const KeyBytes& key) {
    if (!handlers_) return;
    // Removes the last matching handler, one per call, as multicast delegates do.
    for (auto it = handlers_->rbegin(); it != handlers_->rend(); ++it) {
      if (it->target == target && it->key == key) {
        auto list = std::make_shared<List>(*handlers_);
        list->erase(list->begin() + (std::prev(handlers_->rend()) - it));
        handlers_ = std::move(list);
        return;
      }
    }
  }
  // Shared with any Invoke under way, which keeps the list it started with.
  std::shared_ptr<const List> handlers_;
};

}  // namespace fw
