// The screen size of the current engine.
#include "platform/ui/screen.h"

#include "platform/engine.h"

namespace fw {

int Screen::width() { return Engine::Current().config().screenWidth; }
int Screen::height() { return Engine::Current().config().screenHeight; }

}  // namespace fw
