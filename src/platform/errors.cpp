// Bad-data errors: the message names where in which file the fault is.
#include "platform/errors.h"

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

}  // namespace

DataError::DataError(std::string file, std::string objectPath, std::string field,
                     std::string message)
    : std::runtime_error(Compose(file, objectPath, field, message)),
      file_(std::move(file)),
      objectPath_(std::move(objectPath)),
      field_(std::move(field)),
      message_(std::move(message)) {}

}  // namespace fw
