// Screenshots of a run (`--screenshot SECONDS FILE`, repeatable): each is taken
// after the first frame whose real time is at or after SECONDS, as a PNG file.
// Main thread (the GL context's).
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

namespace fw {

class Engine;
class GlWindow;
class Renderer;

struct ScreenshotRequest {
  double seconds = 0;  // real time
  std::filesystem::path file;
};

// The requests of a run, in time order.
class Screenshots {
 public:
  explicit Screenshots(std::vector<ScreenshotRequest> requests);
  bool empty() const { return next_ == requests_.size(); }
  // Some request is due at `realSeconds`.
  bool Due(double realSeconds) const;
  // Writes every request due at `realSeconds` from the current framebuffer
  // (already drawn). A file that cannot be written is one engine error, and
  // `failed()` turns true: the run goes on and ends with exit status 1.
  void Take(const Renderer& renderer, double realSeconds);
  bool failed() const { return failed_; }
  // Requests never reached; the runner reports them at the end of a run.
  std::vector<ScreenshotRequest> Missed() const;

 private:
  std::vector<ScreenshotRequest> requests_;
  size_t next_ = 0;
  bool failed_ = false;
};

// Headless screenshots: an off-screen GL context and renderer, made only when
// there are requests; a frame is drawn only when a shot is due.
class HeadlessScreenshots {
 public:
  // Throws std::runtime_error when requests exist but no off-screen GL context can be made.
  HeadlessScreenshots(std::vector<ScreenshotRequest> requests, const std::filesystem::path& assets,
                      int width, int height);
  ~HeadlessScreenshots();
  // After engine.RunFrame(realSeconds): draws and writes the shots due.
  void AfterFrame(Engine& engine, double realSeconds);
  // Writes one line to stderr for each request the run never reached.
  void ReportMissed() const;
  bool failed() const { return shots_.failed(); }

 private:
  Screenshots shots_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace fw
