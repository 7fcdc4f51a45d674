// Screenshots: the requests of a run, taken from the drawn frame as PNG files.
#include "platform/render/screenshot.h"

#include <fmt/format.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/gl_window.h"
#include "platform/render/renderer.h"

namespace fw {

// Turns the drawn frame into PNG files at requested times. Each frame,
// HeadlessScreenshots::AfterFrame asks Due, draws only on a yes, and lets Take read the pixels and
// write them through WritePng. The index next_ splits the sorted requests into handled ones before
// it and pending ones from it on, and Due, Take and Missed all rely on that split.
void WritePng(const PixelImage& image, const std::filesystem::path& file) {
  // Encoded in memory and written here: stb's own file writer does not check
  // its writes, so a full disk would leave a broken file unreported.
  std::vector<unsigned char> png;
  auto append = [](void* out, void* bytes, int n) {
    auto* p = static_cast<unsigned char*>(bytes);
    static_cast<std::vector<unsigned char>*>(out)->insert(
        static_cast<std::vector<unsigned char>*>(out)->end(), p, p + n);
  };
  bool ok = stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                                   image.width * 4) != 0;
  std::FILE* out = ok ? std::fopen(file.c_str(), "wb") : nullptr;
  int error = errno;
  if (out) {
    ok = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    // Closing flushes buffered bytes, so a full disk may show up only here. The fclose stands
    // first in the condition so that the file is closed even after a short write.
    ok = std::fclose(out) == 0 && ok;
    error = errno;
  }
  if (!out || !ok)
    throw std::runtime_error("cannot write screenshot " + file.string() + ": " +
                             std::strerror(error));
}

Screenshots::Screenshots(std::vector<ScreenshotRequest> requests) : requests_(std::move(requests)) {
  // Due looks only at the request at next_, which works only in ascending time order. The stable
  // sort keeps requests for the same second in the order given.
  std::stable_sort(requests_.begin(), requests_.end(),
                   [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
}

bool Screenshots::Due(double realSeconds) const {
  return next_ < requests_.size() && requests_[next_].seconds <= realSeconds;
}

void Screenshots::Take(const Renderer& renderer, double realSeconds) {
  if (!Due(realSeconds)) return;
  PixelImage image = renderer.ReadPixels();
  // One frame can serve several requests: with shots at 1, 2 and 5 s and a frame at 2.3 s, the
  // first two get the same image and next_ stops at 2. A failed write still advances next_, so it
  // is not retried.
  for (; Due(realSeconds); ++next_) {
    try {
      WritePng(image, requests_[next_].file);
    } catch (const std::exception& e) {
      Log::EngineError(e.what());
      failed_ = true;
    }
  }
}

std::vector<ScreenshotRequest> Screenshots::Missed() const {
  return {requests_.begin() + static_cast<long>(next_), requests_.end()};
}

HeadlessScreenshots::HeadlessScreenshots(std::vector<ScreenshotRequest> requests,
                                         const std::filesystem::path& assets, int width, int height)
    : shots_(std::move(requests)) {
  // Without requests both pointers stay null; AfterFrame never reaches them, because Due is then
  // false.
  if (shots_.empty()) return;
  // The renderer's constructor needs a current GL context, so the window comes first. Members are
  // destroyed in reverse order, so the renderer also goes before its window.
  window_ = GlWindow::Offscreen(width, height);
  renderer_ = std::make_unique<Renderer>(assets);
}

HeadlessScreenshots::~HeadlessScreenshots() = default;

void HeadlessScreenshots::AfterFrame(Engine& engine, double realSeconds) {
  if (!shots_.Due(realSeconds)) return;
  renderer_->RenderFrame(engine);
  shots_.Take(*renderer_, realSeconds);
}

void HeadlessScreenshots::ReportMissed() const {
  for (const ScreenshotRequest& r : shots_.Missed())
    Log::EngineError(fmt::format("screenshot {} at {} s not taken: the run ended before then",
                                 r.file.string(), r.seconds));
}

}  // namespace fw
