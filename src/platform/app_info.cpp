// Device facts and the wall clock, from the configuration or the system.
#include "platform/app_info.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/engine.h"

namespace fw {
namespace {

std::string ReadLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

// Any non-loopback interface that is up counts as reachable: a mobile broadband
// modem ("wwan*") as the carrier's network, anything else as a local network.
// Empty when the system does not expose its interfaces there.
std::optional<NetworkReachability> ReadSystemReachability() {
  std::error_code ec;
  std::filesystem::directory_iterator it("/sys/class/net", ec);
  if (ec) return std::nullopt;
  auto result = NetworkReachability::NotReachable;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name == "lo" || ReadLine(it->path() / "operstate") != "up") continue;
    if (!name.starts_with("wwan")) return NetworkReachability::ReachableViaLocalAreaNetwork;
    result = NetworkReachability::ReachableViaCarrierDataNetwork;
  }
  return result;
}

// Reads `count` decimal digits at `pos`; -1 when one is not a digit.
int Digits(std::string_view text, size_t pos, size_t count) {
  int value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

AppInfo::AppInfo(const EngineConfig& config)
    : headless_(config.headless),
      developmentBuild_(config.developmentBuild),
      deviceModel_(config.deviceModel) {
  auto reachability = ParseReachability(config.reachability);
  if (!reachability)
    throw std::invalid_argument("reachability must be wifi, cellular or none, not \"" +
                                config.reachability + "\"");
  reachability_ = *reachability;
  auto start = ParseLocalDateTime(config.clockStart);
  if (!start)
    throw std::invalid_argument("clock must be a local date-time YYYY-MM-DDTHH:MM:SS, not \"" +
                                config.clockStart + "\"");
  clockStart_ = WallTime(std::chrono::seconds(*start));
  if (headless_) {
    deviceType_ = deviceModel_ == "Desktop" ? DeviceType::Desktop : DeviceType::Handheld;
  } else {
    deviceType_ = DeviceType::Desktop;
    if (std::string model = ReadLine("/sys/class/dmi/id/product_name"); !model.empty())
      deviceModel_ = model;
  }
}

NetworkReachability AppInfo::internetReachability() const {
  if (headless_) return reachability_;
  return ReadSystemReachability().value_or(reachability_);
}

WallTime AppInfo::Now(double realSeconds) const {
  if (!headless_)
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
  auto elapsed = std::chrono::duration<double>(realSeconds);
  return clockStart_ + std::chrono::duration_cast<std::chrono::microseconds>(elapsed);
}

std::optional<std::time_t> AppInfo::ParseLocalDateTime(std::string_view text) {
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != kShape.size()) return std::nullopt;
  for (size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] != 'd' && text[i] != kShape[i]) return std::nullopt;
  int fields[6] = {Digits(text, 0, 4),  Digits(text, 5, 2),  Digits(text, 8, 2),
                   Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2)};
  for (int f : fields)
    if (f < 0) return std::nullopt;
  if (fields[0] < 1970) return std::nullopt;
  std::tm tm{};
  tm.tm_year = fields[0] - 1900;
  tm.tm_mon = fields[1] - 1;
  tm.tm_mday = fields[2];
  tm.tm_hour = fields[3];
  tm.tm_min = fields[4];
  tm.tm_sec = fields[5];
  tm.tm_isdst = -1;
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
  Engine& engine = Engine::Current();
  return engine.app().Now(engine.clockTime());
}

}  // namespace fw
