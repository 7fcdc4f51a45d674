// A small HTTP server on a free 127.0.0.1 port for the tests of web requests,
// on its own thread, and a loopback port that nothing listens on.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fw::testing {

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
inline int ClosedPort() {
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

inline std::string ClosedPortUrl() {
  return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
}

}  // namespace fw::testing
