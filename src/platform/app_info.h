// Facts about the application and the device it runs on, and the wall clock.
// Headless runs fix every fact from the engine's configuration so runs repeat;
// the desktop reads what it cheaply can from the system. Main thread.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

struct EngineConfig;

// Wall-clock instants in microseconds: the years up to 9999 fit, which the
// system clock's nanoseconds do not (they end in 2262).
using WallTime = std::chrono::sys_time<std::chrono::microseconds>;

enum class DeviceType { Unknown, Handheld, Console, Desktop };

enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

inline constexpr std::string_view kPackageIdentifier = "com.sorbetix.fennwickflip";

class AppInfo {
 public:
  // Throws std::invalid_argument for a bad `clockStart` or `reachability`.
  explicit AppInfo(const EngineConfig& config);

  bool developmentBuild() const { return developmentBuild_; }
  std::string identifier() const { return std::string(kPackageIdentifier); }
  // Headless runs stand in for a phone or tablet of the configured model; the
  // default model "Desktop" stands for the desktop.
  DeviceType deviceType() const { return deviceType_; }
  const std::string& deviceModel() const { return deviceModel_; }
  // Headless: the configured value. Desktop: read live from the network interfaces.
  NetworkReachability internetReachability() const;
  // Headless: the configured start plus `realSeconds`. Desktop: the system clock.
  WallTime Now(double realSeconds) const;

  // Flag values, for the runner to check before it builds an engine.
  // "YYYY-MM-DDTHH:MM:SS" as a local date-time that exists in the current zone,
  // in the years 1970 to 9999.
  static std::optional<std::time_t> ParseLocalDateTime(std::string_view text);
  // "wifi" | "cellular" | "none"
  static std::optional<NetworkReachability> ParseReachability(std::string_view text);

 private:
  bool headless_;
  bool developmentBuild_;
  DeviceType deviceType_;
  std::string deviceModel_;
  NetworkReachability reachability_;
  WallTime clockStart_;
};

// The game-facing view on the current engine.
class Application {
 public:
  static bool isDevelopmentBuild();
  static std::string identifier();
  static std::string deviceModel();
  static DeviceType deviceType();
  static NetworkReachability internetReachability();
  static WallTime Now();  // the wall clock, virtual in headless runs
};

}  // namespace fw
