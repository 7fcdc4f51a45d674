// --save-replay FILE: the last attempt at a level, written when the run ends.
#pragma once

#include "app/options.h"

namespace fw::app {

// After the run, with the engine still current. No attempt is one warning and no
// file; a file that cannot be written is an engine error, and false.
bool SaveReplay(const Options& o);

}  // namespace fw::app
