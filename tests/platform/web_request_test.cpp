// Web requests against a small HTTP server on 127.0.0.1, run frame by frame on
// the headless engine's virtual clock.
#include "platform/net/web_request.h"

#include <memory>
#include <string>

#include "test_support/engine_lab.h"
#include "test_support/loopback_server.h"

namespace fw {
namespace {

using testing::ClosedPort;
using testing::LoopbackServer;

struct Completions {
  int n = 0;
  void Count() { ++n; }
};

class WebRequestTest : public testing::EngineLab {
 protected:
  void SetUp() override {
    EngineLab::SetUp();
    WriteScene("Empty", "");
    NewEngine().LoadSceneNow("Empty");
  }
  // Frames until the request is done, at most `maxFrames`; `waitMs` lets a loopback
  // answer arrive between frames. The frame count it took.
  int RunUntilDone(WebRequest& r, int maxFrames, int waitMs) {
    int frames = 0;
    while (!r.isDone() && frames < maxFrames) {
      RunFrames(1);
      ++frames;
      if (waitMs > 0) WebRequest::WaitForActivity(waitMs);
    }
    return frames;
  }
};

TEST_F(WebRequestTest, FlagsFollowTheAnswer) {
  struct Case {
    WebMethod method;
    int status;
    bool httpError;
  } cases[] = {
      {WebMethod::Head, 200, false},
      {WebMethod::Head, 404, true},
      {WebMethod::Head, 500, true},
      {WebMethod::Get, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    LoopbackServer server(c.status);
    WebRequest r(c.method, server.url("/probe"), 5);
    Completions completions;
    r.completed.Add(&completions, &Completions::Count);
    r.Send();
    EXPECT_FALSE(r.isDone());  // never inside Send: the frame loop drives it
    RunUntilDone(r, 300, 200);
    ASSERT_TRUE(r.isDone());
    EXPECT_FALSE(r.isNetworkError()) << r.error();
    EXPECT_EQ(r.isHttpError(), c.httpError);
    EXPECT_EQ(r.responseCode(), c.status);
    EXPECT_EQ(r.text(), c.method == WebMethod::Get ? "ok" : "");
    RunFrames(2);
    EXPECT_EQ(completions.n, 1);
  }
}

TEST_F(WebRequestTest, AClosedPortIsANetworkErrorAtOnce) {
  WebRequest r(WebMethod::Head, "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 5);
  r.Send();
  int frames = RunUntilDone(r, 300, 200);
  ASSERT_TRUE(r.isDone());
  EXPECT_LT(frames, 60);  // refused, not timed out
  EXPECT_TRUE(r.isNetworkError());
  EXPECT_FALSE(r.isHttpError());
  EXPECT_EQ(r.responseCode(), 0);
  EXPECT_FALSE(r.error().empty());
}

TEST_F(WebRequestTest, AServerThatNeverAnswersTimesOutOnTheEnginesClock) {
  LoopbackServer server(0);
  WebRequest r(WebMethod::Head, server.url(), 5);
  r.Send();
  RunUntilDone(r, 299, 0);  // 4.98 s of real time
  EXPECT_FALSE(r.isDone());
  RunFrames(1);  // 5.0 s
  ASSERT_TRUE(r.isDone());
  EXPECT_TRUE(r.isNetworkError());
  EXPECT_EQ(r.responseCode(), 0);
  EXPECT_EQ(r.error(), "timed out after 5 s");
}

TEST_F(WebRequestTest, ARequestDroppedWhileRunningNeverCompletes) {
  LoopbackServer server(0);
  Completions completions;
  {
    WebRequest r(WebMethod::Head, server.url(), 1);
    r.completed.Add(&completions, &Completions::Count);
    r.Send();
    RunFrames(3);
  }
  RunFrames(120);  // past its time-out: nothing of it is left to finish
  EXPECT_EQ(completions.n, 0);
}

}  // namespace
}  // namespace fw
