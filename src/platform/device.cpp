// Fixed device facts with a virtual clock, and the machine's own.
#include "platform/device.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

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

}  // namespace

FixedDevice::FixedDevice(std::string model, NetworkReachability reachability, WallTime clockStart)
    : model_(std::move(model)),
      type_(model_ == "Desktop" ? DeviceType::Desktop : DeviceType::Handheld),
      reachability_(reachability),
      clockStart_(clockStart) {}

WallTime FixedDevice::Now(double realSeconds) const {
  auto elapsed = std::chrono::duration<double>(realSeconds);
  return clockStart_ + std::chrono::duration_cast<std::chrono::microseconds>(elapsed);
}

SystemDevice::SystemDevice(std::string fallbackModel, NetworkReachability fallbackReachability)
    : model_(std::move(fallbackModel)), fallbackReachability_(fallbackReachability) {
  if (std::string model = ReadLine("/sys/class/dmi/id/product_name"); !model.empty())
    model_ = model;
}

NetworkReachability SystemDevice::reachability() const {
  return ReadSystemReachability().value_or(fallbackReachability_);
}

WallTime SystemDevice::Now(double) const {
  return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

}  // namespace fw
