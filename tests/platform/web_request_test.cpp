// Web requests against a small HTTP server on 127.0.0.1, run frame by frame on
// the headless engine's virtual clock.
#include "platform/net/web_request.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_support/engine_lab.h"

namespace fw {
namespace {

// Answers every request with `status`, or accepts and never answers when `status` is 0.
class LoopbackServer {
 public:
  explicit LoopbackServer(int status) : status_(status) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listener_, 8) != 0)
      throw std::runtime_error("cannot serve on 127.0.0.1");
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    for (int fd : held_) close(fd);
    close(listener_);
  }
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      ++requests_;
      if (status_ == 0) {
        held_.push_back(fd);  // accepted, never answered
        continue;
      }
      char buf[4096];
      ssize_t got = recv(fd, buf, sizeof buf, 0);
      (void)got;
      std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                          " Status\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      ssize_t sent = send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      (void)sent;
      close(fd);
    }
  }

  int status_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::vector<int> held_;
  std::thread thread_;
};

// A port nothing listens on: bound once, then closed.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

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
