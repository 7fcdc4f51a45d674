// The local analytics SDK: remote configuration from a JSON file.
#include "platform/analytics/local_analytics.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/engine.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace fw {

LocalAnalytics::LocalAnalytics(std::filesystem::path remoteConfigFile,
                               std::vector<std::string> knownKeys)
    : remoteConfigFile_(std::move(remoteConfigFile)), knownKeys_(std::move(knownKeys)) {}

void LocalAnalytics::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  std::optional<Values> values;
  try {
    values = ReadRemoteConfig();
  } catch (const DataError& e) {
    Log::EngineError(e.what());
  }
  if (!values) return;
  // Delivered later, as a fetched configuration would be; the SDK may be gone by then.
  Engine::Current().Post([weak = weak_from_this(), v = std::move(*values)]() mutable {
    if (auto self = weak.lock()) {
      self->remoteValues_ = std::move(v);
      self->remoteConfigsUpdated.Invoke();
    }
  });
}

std::string LocalAnalytics::GetRemoteConfigValue(std::string_view key,
                                                 std::string_view defaultValue) const {
  auto it = remoteValues_.find(key);
  return std::string(it == remoteValues_.end() ? defaultValue : it->second);
}

std::optional<LocalAnalytics::Values> LocalAnalytics::ReadRemoteConfig() const {
  std::string file = remoteConfigFile_.string();
  std::error_code ec;
  if (!std::filesystem::exists(remoteConfigFile_, ec)) return std::nullopt;
  Json doc = ReadJsonFile(remoteConfigFile_, file);
  if (!doc.is_object()) throw DataError(file, "", "", "expected an object of remote values");
  Values values;
  for (const auto& [key, value] : doc.items()) {
    if (!knownKeys_.empty() && std::ranges::find(knownKeys_, key) == knownKeys_.end())
      Log::Warning(fmt::format("{}: unknown remote configuration key \"{}\"", file, Clip(key)));
    if (value.is_string())
      values[key] = value.get<std::string>();
    else if (value.is_number_float())
      values[key] = fmt::format("{}", value.get<double>());
    else if (value.is_number())
      values[key] = value.dump();
    else
      throw DataError(file, "", key, "expected a string or a number, not " + Clip(value.dump()));
  }
  return values;
}

}  // namespace fw
