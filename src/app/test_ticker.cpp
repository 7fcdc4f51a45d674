// The test scene's ticker and probe.
#include "app/test_ticker.h"

#include <fmt/format.h>

#include "platform/fields.h"
#include "platform/log.h"
#include "platform/physics/collider.h"

namespace fw::app {

// Logs signs of life from a test scene: TestTicker re-arms a delayed call to itself after each
// tick, while TestProbe only answers physics callbacks.
void TestTicker::Describe(TypeBuilder<TestTicker>& t) {
  t.Field("interval", &TestTicker::interval).Field("ticks", &TestTicker::ticks);
}

void TestTicker::Start() {
  // The negated comparison refuses NaN as well as zero and negative values.
  if (!(interval > 0)) throw SceneError("TestTicker.interval must be above 0");
  Invoke(&TestTicker::Tick, interval);
}

void TestTicker::Tick() {
  ++ticks;
  Log::Info(fmt::format("{}: tick {}", gameObject().name(), ticks));
  // Reads the interval afresh, so a change made while running applies from this re-arming on.
  Invoke(&TestTicker::Tick, interval);
}

void TestProbe::OnCollisionEnter(const Collision& c) {
  Log::Info(fmt::format("{}: contact with {}", gameObject().name(), c.gameObject->name()));
}

void TestProbe::OnTriggerEnter(Collider& other) {
  Log::Info(fmt::format("{}: trigger enter {}", gameObject().name(), other.gameObject().name()));
}

}  // namespace fw::app
