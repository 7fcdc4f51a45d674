// The connectivity probe over the engine's web request.
#include "ads/connectivity_probe.h"

#include "ads/max_ads_manager.h"
#include "platform/net/web_request.h"

namespace {

// Asks one address for an answer without blocking the frame loop, and reports a yes or no. The ad
// manager's routine only supplies the build's address and passes its callback on.
constexpr int kTimeoutSeconds = 5;

}  // namespace

std::string_view ConnectivityProbeAddress() { return FW_CONNECTIVITY_PROBE_URL; }

// The address is taken by value because the routine outlives the call that starts it.
fw::Routine ProbeConnection(std::string address, std::function<void(bool)> syncResult) {
  bool reachable = false;
  {
    fw::WebRequest request(fw::WebMethod::Head, std::move(address), kTimeoutSeconds);
    request.Send();
    while (!request.isDone()) co_await fw::NextFrame{};
    reachable =
        !request.isNetworkError() && !request.isHttpError() && request.responseCode() == 200;
  }
  if (syncResult) syncResult(reachable);
}

fw::Routine MAXAdsManager::CheckInternetConnection(std::function<void(bool)> syncResult) {
  return ProbeConnection(std::string(ConnectivityProbeAddress()), std::move(syncResult));
}
