// Small components of the test scene: a ticker that logs a line every
// `interval` seconds of game time, and a probe that logs its contacts and
// trigger entries, so a run's trace shows time and physics at work.
#pragma once

#include "platform/component.h"

namespace fw {
template <class T>
class TypeBuilder;
}

namespace fw::app {

class TestTicker : public Component {
  FW_COMPONENT(TestTicker)
 public:
  // Scene fields: interval; ticks (counted, for --watch).
  static void Describe(TypeBuilder<TestTicker>& t);

  float interval = 1;
  int ticks = 0;

  void Start() override;

 private:
  void Tick();
};

class TestProbe : public Component {
  FW_COMPONENT(TestProbe)
 public:
  static void Describe(TypeBuilder<TestProbe>&) {}

  void OnCollisionEnter(const Collision& c) override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace fw::app
