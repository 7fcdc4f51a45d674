// The connectivity probe against servers on 127.0.0.1 started by the test.
#include "ads/connectivity_probe.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "ads/ads_lab.h"
#include "platform/net/web_request.h"

namespace fw::testing {
namespace {

// A one-connection HTTP server on a free loopback port: answers the first
// request with `status`, or holds the connection open without a word when
// `status` is 0.
class LoopbackServer {
 public:
  explicit LoopbackServer(int status) : status_(status) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 1);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
    if (client_ >= 0) close(client_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void Serve() {
    client_ = accept(fd_, nullptr, nullptr);
    if (client_ < 0 || status_ == 0) return;
    char buffer[2048];
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = read(client_, buffer, sizeof buffer);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
    std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                         " Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ssize_t written = write(client_, answer.data(), answer.size());
    (void)written;
  }

  int status_;
  int fd_ = -1;
  int client_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A loopback port with nothing listening.
std::string ClosedPortUrl() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
}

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
  RunFrames(7 * 60);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace fw::testing
