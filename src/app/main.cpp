// The `fennwick` executable: parses the command line, registers the component
// types, and runs the game in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "app/headless_backend.h"
#include "app/options.h"
#include "app/run_loop.h"
#include "app/sdl_backend.h"
#include "app/test_advertiser.h"
#include "app/test_ticker.h"
#include "boot/register_components.h"
#include "platform/fields.h"

namespace {

// Turns the command line into one run: the options are parsed first, the component types go into
// the global registry, and the backend picked by --headless is handed to Run, whose result becomes
// the exit status. A help request prints the usage text and leaves before that set-up. Exceptions
// derived from std::exception end up in main as a message on stderr and a non-zero status.
void RegisterComponents() {
  fw::ComponentRegistry& r = fw::ComponentRegistry::Global();
  fw::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
  r.Add<fw::app::TestTicker>();
  r.Add<fw::app::TestProbe>();
  r.Add<fw::app::TestAdvertiser>();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace fw::app;
  try {
    Options options =
        ParseOptions(std::vector<std::string>(argv + 1, argv + argc),
                     [](const char* name) -> const char* { return std::getenv(name); });
    if (options.help) {
      std::fputs(Usage(), stdout);
      return 0;
    }
    ApplyTimeZone(options);
    RegisterComponents();
    Prestart(options);
    if (options.headless) {
      HeadlessBackend headless(options);
      return Run(options, headless);
    }
    SdlBackend desktop(options);
    return Run(options, desktop);
  } catch (const UsageError& e) {
    // UsageError is itself a std::exception, so its handler has to stand before the general one;
    // otherwise a bad argument would exit 1 without the usage text.
    std::fprintf(stderr, "fennwick: %s\n%s", e.what(), Usage());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fennwick: %s\n", e.what());
    return 1;
  }
}
