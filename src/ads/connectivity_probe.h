// The connectivity probe: a HEAD request with a 5 s time-out on the frame loop;
// the result is true exactly for an answer of 200 without a network or HTTP error.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/routine.h"

// The build's probe address (CMake cache variable FW_CONNECTIVITY_PROBE_URL).
std::string_view ConnectivityProbeAddress();

// Sends the request, waits a frame at a time, releases the request (also when
// the routine is stopped early), then calls `syncResult` with the result.
fw::Routine ProbeConnection(std::string address, std::function<void(bool)> syncResult);
