// A web request on the engine's frame loop: libcurl's multi interface, driven at
// the frame's step 8, so a frame never waits for the network. The time-out runs
// on the engine's real-time clock (virtual in headless runs). Main thread only;
// completion is reported there, during the frame step that sees it.
#pragma once

#include <string>

#include "platform/event.h"

namespace fw {

enum class WebMethod { Head, Get };

class WebRequest {
 public:
  WebRequest(WebMethod method, std::string url, int timeoutSeconds);
  // Abandons the request when it is still running.
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Starts it on the current engine; a second call does nothing.
  void Send();

  bool isDone() const { return done_; }
  // No response: no connection, a bad address, or the time-out passed.
  bool isNetworkError() const { return networkError_; }
  // A response with a code of 400 or more.
  bool isHttpError() const { return responseCode_ >= 400; }
  long responseCode() const { return responseCode_; }  // 0 without a response
  const std::string& error() const { return error_; }  // what went wrong, for a log line
  const std::string& text() const { return text_; }    // the body of a GET
  const std::string& url() const { return url_; }

  // Raised once, on the main thread, when the request is done.
  Event<> completed;

  // Tests, between frames: waits up to `milliseconds` for network activity of the
  // current engine's requests, so a loopback answer is not raced by the virtual clock.
  static void WaitForActivity(int milliseconds);

 private:
  friend class WebRequests;
  void Finish(bool networkError, long responseCode, std::string error);

  WebMethod method_;
  std::string url_;
  int timeoutSeconds_;
  void* easy_ = nullptr;  // the CURL easy handle while running
  double startedAt_ = 0;  // engine real time
  bool sent_ = false;
  bool done_ = false;
  bool networkError_ = false;
  long responseCode_ = 0;
  std::string error_;
  std::string text_;
};

}  // namespace fw
