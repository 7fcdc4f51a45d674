// Web requests over libcurl's multi interface: one multi handle per engine,
// driven once a frame without blocking; time-outs on the engine's real time.
#include "platform/net/web_request.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/engine.h"

namespace fw {

// The engine's running requests.
class WebRequests final : public EngineService {
 public:
  explicit WebRequests(Engine& engine) : engine_(engine) {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
  }
  ~WebRequests() override {
    // The engine is ending: requests still running end without a notice.
    for (WebRequest* r : running_) {
      Detach(*r);
      r->done_ = true;
      r->networkError_ = true;
      r->error_ = "the engine ended";
    }
    curl_multi_cleanup(multi_);
  }

  void Add(WebRequest& r) {
    running_.push_back(&r);
    curl_multi_add_handle(multi_, static_cast<CURL*>(r.easy_));
  }
  void Remove(WebRequest& r) {
    std::erase(running_, &r);
    Detach(r);
  }

  void Tick() override {
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    struct Outcome {
      WebRequest* request;
      bool networkError;
      long code;
      std::string error;
    };
    std::vector<Outcome> done;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      WebRequest* r = nullptr;
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
      if (m->data.result == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &code);
        done.push_back({r, false, code, code >= 400 ? fmt::format("HTTP {}", code) : ""});
      } else {
        done.push_back({r, true, 0, curl_easy_strerror(m->data.result)});
      }
    }
    for (WebRequest* r : running_) {
      if (r->timeoutSeconds_ <= 0 || engine_.realTime() - r->startedAt_ < r->timeoutSeconds_ - 1e-6)
        continue;
      if (std::none_of(done.begin(), done.end(), [r](const Outcome& o) { return o.request == r; }))
        done.push_back({r, true, 0, fmt::format("timed out after {} s", r->timeoutSeconds_)});
    }
    // Completion handlers may end or start other requests: each is checked before it finishes.
    for (Outcome& o : done) {
      if (std::find(running_.begin(), running_.end(), o.request) == running_.end()) continue;
      Remove(*o.request);
      o.request->Finish(o.networkError, o.code, std::move(o.error));
    }
  }

  void Wait(int milliseconds) {
    if (running_.empty()) return;  // curl would wait the whole time with nothing to watch
    curl_multi_poll(multi_, nullptr, 0, milliseconds, nullptr);
  }

 private:
  void Detach(WebRequest& r) {
    if (!r.easy_) return;
    auto* easy = static_cast<CURL*>(r.easy_);
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
    r.easy_ = nullptr;
  }

  Engine& engine_;
  CURLM* multi_;
  std::vector<WebRequest*> running_;
};

namespace {

size_t KeepBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

WebRequest::WebRequest(WebMethod method, std::string url, int timeoutSeconds)
    : method_(method), url_(std::move(url)), timeoutSeconds_(std::max(0, timeoutSeconds)) {}

WebRequest::~WebRequest() {
  if (easy_) Engine::Current().Service<WebRequests>().Remove(*this);
}

void WebRequest::Send() {
  if (sent_) return;
  sent_ = true;
  Engine& engine = Engine::Current();
  CURL* easy = curl_easy_init();
  easy_ = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");  // proxy variables of the environment are ignored
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A backstop on the wall clock; the engine's clock decides first (Tick).
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds_));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &KeepBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &text_);
  if (method_ == WebMethod::Head) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  startedAt_ = engine.realTime();
  engine.Service<WebRequests>().Add(*this);
}

void WebRequest::Finish(bool networkError, long responseCode, std::string error) {
  done_ = true;
  networkError_ = networkError;
  responseCode_ = responseCode;
  error_ = std::move(error);
  completed.Invoke();  // last: a handler may delete this request
}

void WebRequest::WaitForActivity(int milliseconds) {
  Engine::Current().Service<WebRequests>().Wait(milliseconds);
}

}  // namespace fw
