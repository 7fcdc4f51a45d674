// The engine's reports of scene errors and exceptions caught in callbacks: each
// goes to stderr and the trace as an `error` line. One that repeats (the same
// object, component and callback, as an error in an Update does every frame) is
// written the first time only, and once more at the end of the run with
// `"repeats": N`, the number of times it came again. Reports that name no object
// (a missing target of an input script line, a queued callback) fold only with
// the same message, so different script lines each get their line. Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace fw {

class Trace;

class ErrorReports {
 public:
  explicit ErrorReports(Trace& trace) : trace_(trace) {}

  void Report(const std::string& object, std::string_view component, std::string_view callback,
              std::string_view message);
  // The end of the run: one line for each error that repeated, in first-seen order.
  void WriteRepeats();

 private:
  // Object, component, callback, and the message when there is no object.
  using Key = std::tuple<std::string, std::string, std::string, std::string>;
  struct Repeat {
    Key key;
    std::string lastMessage;
    int times = 0;
  };

  void Write(const Key& key, std::string_view message, int repeats);

  Trace& trace_;
  std::map<Key, size_t> seen_;  // index into repeats_
  std::vector<Repeat> repeats_;
};

}  // namespace fw
