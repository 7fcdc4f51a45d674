// Device facts and the wall clock: the backend's device, or the configured one.
#include "platform/app_info.h"

#include <cctype>
#include <stdexcept>

#include "platform/engine.h"

namespace fw {
namespace {

// Reads `count` decimal digits at `pos`; -1 when one is not a digit.
int Digits(std::string_view text, size_t pos, size_t count) {
  int value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    // std::isdigit is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the cast.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    // For "07" the value goes 0, then 0 * 10 + 7 = 7.
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

AppInfo::AppInfo(const EngineConfig& config)
    : developmentBuild_(config.developmentBuild), device_(config.device) {
  // The configured facts are checked even where a backend's device stands in.
  auto reachability = ParseReachability(config.reachability);
  if (!reachability)
    throw std::invalid_argument("reachability must be wifi, cellular or none, not \"" +
                                config.reachability + "\"");
  auto start = ParseLocalDateTime(config.clockStart);
  if (!start)
    throw std::invalid_argument("clock must be a local date-time YYYY-MM-DDTHH:MM:SS, not \"" +
                                config.clockStart + "\"");
  // From here on device_ is set, whichever device it is; the accessors in the header use it
  // without a null check.
  if (!device_)
    device_ = std::make_shared<FixedDevice>(config.deviceModel, *reachability,
                                            WallTime(std::chrono::seconds(*start)));
}

std::optional<std::time_t> AppInfo::ParseLocalDateTime(std::string_view text) {
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  // With the length fixed at 19 characters, the fixed offsets read below stay inside the text.
  if (text.size() != kShape.size()) return std::nullopt;
  // Only the separators are compared here; the places marked d are left to Digits, which reports a
  // non-digit as -1.
  for (size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] != 'd' && text[i] != kShape[i]) return std::nullopt;
  int fields[6] = {Digits(text, 0, 4),  Digits(text, 5, 2),  Digits(text, 8, 2),
                   Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2)};
  for (int f : fields)
    if (f < 0) return std::nullopt;
  if (fields[0] < 1970) return std::nullopt;
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so 2024-03-05 becomes 124, 2 and 5.
  tm.tm_year = fields[0] - 1900;
  tm.tm_mon = fields[1] - 1;
  tm.tm_mday = fields[2];
  tm.tm_hour = fields[3];
  tm.tm_min = fields[4];
  tm.tm_sec = fields[5];
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  // mktime rewrites its argument, so it gets a copy and `tm` keeps what was asked for. For
  // 2023-02-30 the copy comes back with month 2 and day 2 against 1 and 30, and the text is
  // refused; an hour of 24 fails the same way.
  std::tm normalised = tm;
  std::time_t t = std::mktime(&normalised);
  // mktime moves impossible dates (Feb 30) and times skipped by a clock change onwards.
  if (normalised.tm_year != tm.tm_year || normalised.tm_mon != tm.tm_mon ||
      normalised.tm_mday != tm.tm_mday || normalised.tm_hour != tm.tm_hour ||
      normalised.tm_min != tm.tm_min || normalised.tm_sec != tm.tm_sec)
    return std::nullopt;
  return t;
}

std::optional<NetworkReachability> AppInfo::ParseReachability(std::string_view text) {
  // The match is exact: "WiFi" or an empty text gives no value, which the constructor turns into
  // an exception.
  if (text == "wifi") return NetworkReachability::ReachableViaLocalAreaNetwork;
  if (text == "cellular") return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (text == "none") return NetworkReachability::NotReachable;
  return std::nullopt;
}

bool Application::isDevelopmentBuild() { return Engine::Current().app().developmentBuild(); }
std::string Application::identifier() { return Engine::Current().app().identifier(); }
std::string Application::deviceModel() { return Engine::Current().app().deviceModel(); }
DeviceType Application::deviceType() { return Engine::Current().app().deviceType(); }

NetworkReachability Application::internetReachability() {
  return Engine::Current().app().internetReachability();
}

WallTime Application::Now() {
  // One engine supplies both the device and the clock reading, so the result follows that engine's
  // time.
  Engine& engine = Engine::Current();
  return engine.app().Now(engine.clockTime());
}

}  // namespace fw
