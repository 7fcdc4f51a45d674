// Web requests over libcurl's multi interface, one multi handle per engine.
#include "platform/net/web_request.h"

namespace fw {

WebRequest::WebRequest(WebMethod method, std::string url, int timeoutSeconds)
    : method_(method), url_(std::move(url)), timeoutSeconds_(timeoutSeconds) {}

WebRequest::~WebRequest() = default;

void WebRequest::Send() {
  if (sent_) return;
  sent_ = true;
  Finish(true, 0, "not built yet");
}

void WebRequest::Finish(bool networkError, long responseCode, std::string error) {
  done_ = true;
  networkError_ = networkError;
  responseCode_ = responseCode;
  error_ = std::move(error);
  completed.Invoke();
}

void WebRequest::WaitForActivity(int) {}

}  // namespace fw
