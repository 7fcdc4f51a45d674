// The headless runner: the engine on a virtual clock of exactly 1/60 s of real
// time a frame, from a first scene for a fixed number of frames, with scripted
// input, preferences set and fields watched from the command line.
#pragma once

#include "app/options.h"

namespace fw::app {

// Sets TZ from the options and reads it once; call at process start, before any thread.
void ApplyTimeZone(const Options& options);

// Runs to the end and returns the exit status: 0 after a run, 1 when the first
// scene cannot be loaded. Throws UsageError (exit 2) for a bad input script,
// clock, watch or trace file; nothing runs then.
int RunHeadless(const Options& options);

}  // namespace fw::app
