// Bad-data errors: the message names where in which file the fault is.
#include "platform/errors.h"

#include "platform/json_reader.h"

namespace fw {
namespace {

std::string Compose(const std::string& file, const std::string& objectPath,
                    const std::string& field, const std::string& message) {
  std::string out;
  for (const std::string* part : {&file, &objectPath, &field}) {
    if (part->empty()) continue;
    out += *part;
    out += ": ";
  }
  return out + message;
}

// A message holds clipped values of its own; this bounds what it adds to them.
std::string ClipMessage(const std::string& message) { return Clip(message, 2 * kEchoLimit); }

}  // namespace

DataError::DataError(std::string file, std::string objectPath, std::string field,
                     std::string message)
    : std::runtime_error(Compose(Clip(file), Clip(objectPath), Clip(field), ClipMessage(message))),
      file_(Clip(file)),
      objectPath_(Clip(objectPath)),
      field_(Clip(field)),
      message_(ClipMessage(message)) {}

}  // namespace fw
