// The bounded JSON reader on any bytes: a value or one DataError, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/errors.h"
#include "platform/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    fw::Json doc = fw::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), "x");
    (void)doc.dump(-1, ' ', false, fw::Json::error_handler_t::replace);
  } catch (const fw::DataError&) {
  }
  return 0;
}
