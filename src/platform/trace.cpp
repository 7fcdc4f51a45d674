// The run's trace file: each line stamped with the engine's frame and clocks.
#include "platform/trace.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/engine.h"

namespace fw {

Trace::Trace(const Engine& engine, const std::filesystem::path& file) : engine_(engine) {
  if (file.empty()) return;
  out_ = std::fopen(file.c_str(), "w");
  if (!out_)
    throw std::runtime_error("cannot write the trace file " + file.string() + ": " +
                             std::strerror(errno));
}

Trace::~Trace() {
  if (out_) std::fclose(out_);
}

void Trace::Write(std::string_view kind, const nlohmann::ordered_json& fields) {
  if (!out_) return;
  nlohmann::ordered_json line = {{"frame", engine_.frameCount()},
                                 {"time", engine_.time()},
                                 {"real", engine_.realTime()},
                                 {"kind", kind}};
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) line[key] = value;
  // Replacement keeps a run going when game text holds broken UTF-8.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), out_);
}

void Trace::Flush() {
  if (out_) std::fflush(out_);
}

}  // namespace fw
