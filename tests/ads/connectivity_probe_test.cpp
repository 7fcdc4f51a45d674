// The connectivity probe against servers on 127.0.0.1 started by the test.
#include "ads/connectivity_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ads/ads_lab.h"
#include "platform/net/web_request.h"
#include "test_support/loopback_server.h"

namespace fw::testing {
namespace {

// Runs ProbeConnection as a coroutine on an initialised ad manager and checks what it reports and
// how long it takes. Probe starts the manager, pumps frames until the callback fires, and hands
// back the result with the elapsed time. The answer stays empty if the callback never ran, so
// tests assert that it exists before reading it.
class ConnectivityProbeTest : public AdsLab {
 protected:
  // Runs the probe on the manager; the result and the real seconds it took.
  std::pair<std::optional<bool>, double> Probe(const std::string& url) {
    MAXAdsManager& m = StartInitialised();
    std::optional<bool> result;
    double startedAt = engine_->realTime();
    double doneAt = -1;
    m.StartCoroutine(ProbeConnection(url, [&](bool ok) {
      result = ok;
      doneAt = engine_->realTime();
    }));
    // The limit is 480 frames, eight seconds at sixty a second, which exceeds the probe's time-out
    // of about five, so a probe that never reports ends the loop instead of hanging it.
    for (int f = 0; f < 8 * 60 && !result; ++f) {
      WebRequest::WaitForActivity(2);
      RunFrames(1);
    }
    return {result, doneAt - startedAt};
  }
};

TEST_F(ConnectivityProbeTest, TrueExactlyForA200Answer) {
  struct {
    int status;
    // Only 200 counts: 204 is also a success status in HTTP, yet it must give false.
    bool reachable;
  } rows[] = {{200, true}, {204, false}, {404, false}, {500, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    LoopbackServer server(row.status);
    auto [result, seconds] = Probe(server.url());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, row.reachable);
    EXPECT_LT(seconds, 1.0);
  }
}

TEST_F(ConnectivityProbeTest, NoAnswerIsFalseWithinTheTimeOut) {
  {
    auto [result, seconds] = Probe(ClosedPortUrl());
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_LT(seconds, 1.0);
  }
  // Status 0 makes the server accept no answer into play, so only the time-out can end this probe.
  // The closed port above fails at once instead.
  LoopbackServer silent(0);
  auto [result, seconds] = Probe(silent.url());
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
  EXPECT_GE(seconds, 4.9);
  EXPECT_LE(seconds, 5.2);
}

TEST_F(ConnectivityProbeTest, AStoppedProbeReleasesItsRequestAndReportsNothing) {
  LoopbackServer silent(0);
  MAXAdsManager& m = StartInitialised();
  bool called = false;
  RoutineId id = m.StartCoroutine(ProbeConnection(silent.url(), [&](bool) { called = true; }));
  RunFrames(2);
  m.StopCoroutine(id);
  // Seven seconds of frames pass the five-second time-out, so a late report from the stopped probe
  // would be caught.
  RunFrames(7 * 60);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace fw::testing
