// The analytics SDK the game runs on here: remote configuration values come from
// a JSON file, an object of key to string or number (numbers turned to text).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/analytics/analytics.h"

namespace fw {

class LocalAnalytics final : public AnalyticsSdk,
                             public std::enable_shared_from_this<LocalAnalytics> {
 public:
  // A missing file means no remote values; a broken one is reported and ignored.
  // A key not in `knownKeys` (when given) is a warning; its value is kept.
  explicit LocalAnalytics(std::filesystem::path remoteConfigFile,
                          std::vector<std::string> knownKeys = {});

  // The first call reads the file; its values become visible, and
  // remoteConfigsUpdated is raised, at the current engine's next callback-queue step.
  void Initialize() override;
  std::string GetRemoteConfigValue(std::string_view key,
                                   std::string_view defaultValue) const override;

 private:
  using Values = std::map<std::string, std::string, std::less<>>;
  // Nothing when the file does not exist; DataError when it is broken.
  std::optional<Values> ReadRemoteConfig() const;

  std::filesystem::path remoteConfigFile_;
  std::vector<std::string> knownKeys_;
  bool initialized_ = false;
  Values remoteValues_;
};

}  // namespace fw
