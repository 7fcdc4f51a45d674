// The run's trace file: each line stamped with the engine's frame and clocks.
#include "platform/trace.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/engine.h"
#include "platform/log.h"

namespace fw {

Trace::Trace(const Engine& engine, const std::filesystem::path& file)
    : engine_(engine), file_(file) {
  if (file.empty()) return;
  fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0)
    throw std::runtime_error("cannot write the trace file " + file.string() + ": " +
                             std::strerror(errno));
}

Trace::~Trace() {
  Flush();
  if (fd_ >= 0) ::close(fd_);
}

void Trace::Write(std::string_view kind, const nlohmann::ordered_json& fields) {
  if (!enabled()) return;
  nlohmann::ordered_json line = {{"frame", engine_.frameCount()},
                                 {"time", engine_.time()},
                                 {"real", engine_.realTime()},
                                 {"kind", kind}};
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) line[key] = value;
  // Replacement keeps a run going when game text holds broken UTF-8.
  pending_ += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  pending_ += '\n';
}

void Trace::Flush() {
  if (!enabled() || pending_.empty()) return;
  size_t done = 0;
  while (done < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Stopped first, so the error line below does not come back here.
      failed_ = true;
      pending_.clear();
      Log::EngineError(
          fmt::format("cannot write the trace file {}: {}", file_.string(), std::strerror(errno)));
      return;
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
}

}  // namespace fw
