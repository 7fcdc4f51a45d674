// The one run loop of every backend: the command line into the engine, the
// first scene, then frames until the run ends, with scripted input, frame
// times and the replay written at the end.
#pragma once

#include "app/backend.h"
#include "app/options.h"

namespace fw::app {

// Runs to the end and returns the exit status: 0 after a run; 1 when the
// backend cannot start, the first scene cannot be loaded, or an output (trace,
// screenshot, replay) could not be written. Throws UsageError (exit 2) for a bad
// input script, clock, watch, trace or frame-times file; nothing runs then.
int Run(const Options& options, Backend& backend);

}  // namespace fw::app
