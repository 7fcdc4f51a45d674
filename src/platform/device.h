// The device the game runs on, as a backend hands it to the engine: its type
// and model, its network reachability and its wall clock. Headless runs use
// fixed facts and a virtual clock, so runs repeat; the desktop reads the
// system. Main thread.
#pragma once

#include <chrono>
#include <string>

namespace fw {

// Wall-clock instants in microseconds: the years up to 9999 fit, which the
// system clock's nanoseconds do not (they end in 2262).
using WallTime = std::chrono::sys_time<std::chrono::microseconds>;

enum class DeviceType { Unknown, Handheld, Console, Desktop };

enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

class Device {
 public:
  virtual ~Device() = default;
  virtual DeviceType type() const = 0;
  virtual const std::string& model() const = 0;
  virtual NetworkReachability reachability() const = 0;
  // The wall clock when the engine's real time reads `realSeconds`.
  virtual WallTime Now(double realSeconds) const = 0;
};

// Configured facts; the clock reads `clockStart` at real time 0 and advances
// with real time. The model "Desktop" stands for the desktop, any other for a
// phone or tablet of that model.
class FixedDevice final : public Device {
 public:
  FixedDevice(std::string model, NetworkReachability reachability, WallTime clockStart);
  DeviceType type() const override { return type_; }
  const std::string& model() const override { return model_; }
  NetworkReachability reachability() const override { return reachability_; }
  WallTime Now(double realSeconds) const override;

 private:
  std::string model_;
  DeviceType type_;
  NetworkReachability reachability_;
  WallTime clockStart_;
};

// This machine: the model from the firmware's product name, reachability read
// live from the network interfaces, the system clock. The fallbacks stand where
// the system does not say.
class SystemDevice final : public Device {
 public:
  SystemDevice(std::string fallbackModel, NetworkReachability fallbackReachability);
  DeviceType type() const override { return DeviceType::Desktop; }
  const std::string& model() const override { return model_; }
  NetworkReachability reachability() const override;
  WallTime Now(double realSeconds) const override;

 private:
  std::string model_;
  NetworkReachability fallbackReachability_;
};

}  // namespace fw
