// Facts about the application and the device it runs on, and the wall clock.
// The device is the backend's (device.h); without one, the configuration's
// fixed facts and virtual clock serve, as in headless runs. Main thread.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace fw {

struct EngineConfig;

inline constexpr std::string_view kPackageIdentifier = "com.sorbetix.fennwickflip";

class AppInfo {
 public:
  // Throws std::invalid_argument for a bad `clockStart` or `reachability`.
  explicit AppInfo(const EngineConfig& config);

  bool developmentBuild() const { return developmentBuild_; }
  std::string identifier() const { return std::string(kPackageIdentifier); }
  DeviceType deviceType() const { return device_->type(); }
  const std::string& deviceModel() const { return device_->model(); }
  NetworkReachability internetReachability() const { return device_->reachability(); }
  WallTime Now(double realSeconds) const { return device_->Now(realSeconds); }

  // Flag values, for the runner to check before it builds an engine.
  // "YYYY-MM-DDTHH:MM:SS" as a local date-time that exists in the current zone,
  // in the years 1970 to 9999.
  static std::optional<std::time_t> ParseLocalDateTime(std::string_view text);
  // "wifi" | "cellular" | "none"
  static std::optional<NetworkReachability> ParseReachability(std::string_view text);

 private:
  bool developmentBuild_;
  std::shared_ptr<const Device> device_;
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
