// Error reports, with repeats folded into one line at the end of the run.
#include "platform/error_reports.h"

#include <fmt/format.h>

#include <cstdio>

#include "platform/json_reader.h"
#include "platform/trace.h"

namespace fw {

void ErrorReports::Report(const std::string& object, std::string_view component,
                          std::string_view callback, std::string_view message) {
  Key key{object, std::string(component), std::string(callback),
          object.empty() ? std::string(message) : ""};
  // The stored index is the position the new entry is about to take, so it must be read before the
  // push_back below.
  auto [it, first] = seen_.try_emplace(key, repeats_.size());
  if (first) {
    repeats_.push_back({key, "", 0});
    Write(key, message, 0);
    return;
  }
  Repeat& r = repeats_[it->second];
  // Only the latest message is kept. An error raised 100 times is written once at first, then once
  // more with 99 repeats and the wording of the last.
  r.lastMessage = std::string(message);
  ++r.times;
}

void ErrorReports::WriteRepeats() {
  for (Repeat& r : repeats_) {
    if (r.times == 0) continue;
    Write(r.key, r.lastMessage, r.times);
    // Cleared so that a second call does not write the same repeats again.
    r.times = 0;
  }
}

void ErrorReports::Write(const Key& key, std::string_view message, int repeats) {
  const std::string& object = std::get<0>(key);
  const std::string& component = std::get<1>(key);
  const std::string& callback = std::get<2>(key);
  std::string text = Clip(message, 2 * kEchoLimit);
  std::string again = repeats > 0 ? fmt::format(" (repeated {} more times)", repeats) : "";
  // The object name is clipped for stderr only; the trace gets it whole, while both share the
  // clipped message.
  fmt::print(stderr, "error: {} {}.{}: {}{}\n", Clip(object), component, callback, text, again);
  nlohmann::ordered_json fields = {
      {"object", object}, {"component", component}, {"callback", callback}, {"message", text}};
  if (repeats > 0) fields["repeats"] = repeats;
  trace_.Write("error", fields);
  trace_.Flush();  // kept even if the run dies next
}

}  // namespace fw
