// One write the analytics SDK hands to its writer: an event, or a session's
// start or end, already stamped on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fw {

struct AnalyticsRow {
  enum class Kind { Event, SessionStart, SessionEnd };
  Kind kind = Kind::Event;
  std::optional<int64_t> session;  // the event's session (none: outside one), or the session
  int64_t frame = 0;
  double gameTime = 0;
  double wallTime = 0;  // seconds since 1970 UTC
  // Events only.
  std::string category;
  std::string eventId;
  std::optional<double> value;  // a non-finite value is stored as text
  std::string fields;           // JSON object text
};

}  // namespace fw
