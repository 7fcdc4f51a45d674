// The desktop runner: the engine in an SDL window with an OpenGL ES 3.0
// context, on real time paced to the target frame rate, fed by the mouse, touch
// and keys (and an input script, if given), drawing every frame.
#pragma once

#include <vector>

#include "app/options.h"
#include "platform/render/screenshot.h"

namespace fw::app {

// Runs until the window closes, the game quits, or (when options.frames > 0)
// that many frames' worth of real time (frames / 60 s) has passed. Returns the
// exit status: 0 after a run; 1 when no window can be opened (no display: the
// message suggests --headless) or the first scene cannot be loaded. Throws
// UsageError for a bad input script, clock, watch or trace file.
int RunDesktop(const Options& options, std::vector<ScreenshotRequest> screenshots);

}  // namespace fw::app
