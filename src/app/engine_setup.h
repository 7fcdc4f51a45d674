// What every run does with the command line before the first scene: the
// engine's configuration, then the watches and preferences the flags ask for.
#pragma once

#include "app/options.h"
#include "platform/engine.h"

namespace fw::app {

// Sets TZ from the options and reads it once; call at process start, before any thread.
void ApplyTimeZone(const Options& options);
// A --clock that names no moment of --tz is a usage error.
void CheckClock(const Options& o);
// The configuration the flags ask for, before the backend adds its own facts.
EngineConfig ConfigFrom(const Options& o);
// Starts on worker threads what the first scene will wait for, so that it does
// not hold up the first frame: the Java VM when the scene holds the telemetry
// component, the analytics database when it holds the boot component.
void Prestart(const Options& o);
// Watches first: a bad one must stop the run before any preference is written.
void ApplyFlags(Engine& engine, const Options& o);

}  // namespace fw::app
