// Registration of every game component type, so scene files can name them.
#pragma once

#include "platform/fields.h"

void RegisterGameComponents(fw::ComponentRegistry& r);
